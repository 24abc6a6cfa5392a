#pragma once

#include <QListView>

class EmployeeCardDelegate;
class EmployeeCardModel;

// The employees as a grid of cards, four to a row, 390 design units tall with 24 between them; it
// scrolls by itself. The cards are painted by EmployeeCardDelegate from EmployeeCardModel.
class EmployeeCardGrid : public QListView {
    Q_OBJECT
public:
    explicit EmployeeCardGrid(QWidget* parent = nullptr);

    EmployeeCardModel* cardModel() const { return _model; }
    EmployeeCardDelegate* cardDelegate() const { return _delegate; }
    // The menu button of a card, in the viewport's coordinates.
    QRect menuButtonRect(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutCells();

    EmployeeCardModel* _model;
    EmployeeCardDelegate* _delegate;
};
