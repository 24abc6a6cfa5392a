#pragma once

#include "models/sim_package.h"

#include <QAbstractListModel>
#include <QList>
#include <QListView>

// The packages offered on one SIM, as the edit dialog lists them: a package icon, the name,
// the price without decimals with the saved currency, and a red bin that asks for the package's deletion.
class SimPackageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { PackageIdRole = Qt::UserRole + 1, PriceTextRole };

    using QAbstractListModel::QAbstractListModel;

    void setPackages(const QList<SimPackage>& packages);
    const QList<SimPackage>& packages() const { return _packages; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SimPackage> _packages;
};

class SimPackageList : public QListView {
    Q_OBJECT
public:
    explicit SimPackageList(QWidget* parent = nullptr);

    SimPackageListModel* packageModel() const { return _model; }
    // Where the bin of a row is drawn, in the view's coordinates.
    QRect deleteArea(const QModelIndex& index) const;

signals:
    void deleteRequested(qint64 packageId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SimPackageListModel* _model;
};
