#pragma once

#include "core/widgets/list_table_view.h"

class PermissionMatrixModel;

// The permission table of the add-user screen and the edit-user dialog: a framed table as tall as its
// lines (it never scrolls), the module column at the given weight beside the check-box columns, each
// either of the weight 1 or of a fixed width in design units.
class PermissionMatrixView : public ListTableView {
    Q_OBJECT
public:
    PermissionMatrixView(PermissionMatrixModel* model, double moduleWeight, int checkWidth,
                         QWidget* parent = nullptr);

    PermissionMatrixModel* matrix() const { return _model; }

private:
    PermissionMatrixModel* _model;
};
