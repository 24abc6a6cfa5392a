#pragma once

#include "models/supplier.h"

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class BusyButton;
class ContactFields;
class PhotoBox;
class QToolButton;
class SupplierProvider;
class ToggleSwitch;

// The form of the add and edit supplier dialogs: a picture (its path only is kept; the file stays
// where it is), first and last name, e-mail, phone, address, city, state, a country from a fixed
// list, postal code and an active switch. Saving builds the whole record and hands it to the
// supplier state holder, which stores it, sends it when it can and reloads its list; on success the
// saved callback gets the record and the dialog closes. The two dialogs differ in their titles,
// hints, starting values and in how they treat spaces and a blank e-mail (see AddSupplierDialog and
// EditSupplierDialog).
class SupplierFormDialog : public QDialog {
    Q_OBJECT
public:
    using OnSaved = std::function<void(const Supplier&)>;

    const std::optional<QString>& imagePath() const { return _imagePath; }
    const QString& country() const;
    bool isSaving() const { return _saving; }

    // Runs the save, as the save button does.
    QCoro::Task<void> save();
    // Asks for a picture file, as "Upload Image" does.
    void pickImage();
    void removeImage();

protected:
    // editing: the supplier to edit; absent for a new one.
    SupplierFormDialog(SupplierProvider& suppliers, std::optional<Supplier> editing, OnSaved onSaved,
                       QWidget* parent);

    bool isEdit() const { return _editing.has_value(); }

private:
    void showImage();
    // The record to store, as the fields say.
    Supplier record() const;

    std::optional<Supplier> _editing;
    OnSaved _onSaved;
    SupplierProvider* _suppliers = nullptr;
    std::optional<QString> _imagePath;
    bool _saving = false;

    PhotoBox* _photo = nullptr;
    QToolButton* _removePhoto = nullptr;
    ContactFields* _fields = nullptr;
    ToggleSwitch* _status = nullptr;
    BusyButton* _saveButton = nullptr;
};
