#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class BarcodePreview;
class BusyButton;
class CategoryField;
class CategoryProvider;
class ProductFieldGrid;
class ProductPictureBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class UnitBox;
class UserProvider;

// What the product creation and editing pages share: their fields and the behaviour each field has
// on both (the margin shown while prices are typed, the category suggestions with "New category",
// the unit menu, the barcode preview, "Created By" following the signed-in user, the picture). The
// pages lay the fields out and add what is their own.
class ProductFormParts : public QObject {
    Q_OBJECT
public:
    // The labels of the name and SKU fields differ between the pages ("Product Name *" and
    // "SKU Code *" when creating); the hint of each plain field is "Enter " and its label in lower case.
    ProductFormParts(CategoryProvider& categoryHolder, UserProvider& userHolder, QWidget* page,
                     const QString& nameLabel, const QString& skuLabel);

    QLineEdit* name = nullptr;
    QLineEdit* sku = nullptr;
    QLineEdit* purchasePrice = nullptr;
    QLineEdit* salePrice = nullptr;
    QLabel* margin = nullptr;
    QLineEdit* quantity = nullptr;
    CategoryField* category = nullptr;
    QPushButton* newCategory = nullptr;
    QLineEdit* brand = nullptr;
    UnitBox* unit = nullptr;
    QLineEdit* quantityAlert = nullptr;
    QLineEdit* barcode = nullptr;
    BarcodePreview* barcodePreview = nullptr;
    QLabel* createdBy = nullptr;
    ProductPictureBox* picture = nullptr;

    // The English labels of the fields, for the grid.
    QString nameLabel, skuLabel;

    // A field under its translated label.
    QWidget* labelled(const QString& englishLabel, QWidget* field, QWidget* besideLabel = nullptr,
                      QWidget* under = nullptr) const;
    // The signed-in user's name, else the fallback.
    QString userName(const QString& fallback) const;
    // Shows the signed-in user's name, else the fallback, now and whenever the user changes.
    void followUser(const QString& fallback);
    // Loads the categories (after the first frame) and keeps the suggestions up to date.
    void followCategories();
    // "New category": the dialog, then the category stored through the category state; the field
    // takes the name and "Category added" shows, or "Failed to add category".
    QCoro::Task<void> addNewCategory();
    // The margin text of the two price fields, "0.00 (0.00%)" while it is empty.
    void updateMargin();

    // The "Product Information" card with the rows both pages show first: name and SKU (skuField,
    // the SKU field or a row around it, with underSku below it), the prices, margin and
    // quantity, category and brand, unit and alert. The page adds its barcode rows and the rest.
    ProductFieldGrid* fieldGrid(QWidget* skuField, QWidget* underSku = nullptr) const;
    // The page's last row: Cancel and the primary save button (named saveName) at the right.
    QHBoxLayout* buttonRow(const QString& saveText, const QString& saveName, QPushButton*& cancel,
                           BusyButton*& save) const;

    QPointer<CategoryProvider> categories;
    QPointer<UserProvider> users;

private:
    QWidget* _page;
    QString _createdByFallback;
};
