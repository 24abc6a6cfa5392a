#pragma once

#include <QWidget>

class QAction;
class QButtonGroup;
class QPushButton;
class SearchField;

// What the till's search field looks for: products by name, category or SKU, or by a label's value.
enum class SearchMode { title, barcode };

// The bar above the till's grid: a name-mode button (a letter T) and a barcode-mode button (a
// scanner), the current one filled in cyan, and the search field in a frosted panel. The field's hint
// and leading icon follow the mode; while it holds text a clear icon at its end empties it.
// Changing the mode keeps the text and searches nothing; the screen decides what a search does.
class PosSearchBar : public QWidget {
    Q_OBJECT
public:
    explicit PosSearchBar(QWidget* parent = nullptr);

    SearchMode mode() const { return _mode; }
    void setMode(SearchMode mode);

    SearchField* field() const { return _field; }
    QPushButton* nameModeButton() const { return _nameMode; }
    QPushButton* barcodeModeButton() const { return _barcodeMode; }
    QAction* clearAction() const { return _clear; }

signals:
    void modeChanged(SearchMode mode);
    // The clear icon emptied the field.
    void cleared();

private:
    void _showMode();

    SearchMode _mode = SearchMode::title;
    QPushButton* _nameMode;
    QPushButton* _barcodeMode;
    QButtonGroup* _modes;
    SearchField* _field;
    QAction* _leading;
    QAction* _clear;
};
