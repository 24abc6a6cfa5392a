#pragma once

#include <QObject>
#include <QPointer>

// A holder of a long list that only its screens show (the catalogue, the purchases, the barcode
// labels, the till's products): the rows are held while such a screen is open and let go when the
// last one closes, so that a list of 100,000 rows is not kept for the rest of the run by a screen
// that closed. The next visit reads them again.
class ShownRows {
public:
    // A screen that shows the rows holds one of these while it lives. When the last one goes, the
    // rows are let go once control is back in the event loop (releaseRows): the screen that held
    // them is gone by then, with its connections, and a screen that replaces it has taken them again.
    class InUse {
    public:
        explicit InUse(ShownRows& rows);
        ~InUse();
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        QPointer<QObject> _owner;
        ShownRows* _rows;
    };
    // Whether a screen that shows the rows is open.
    bool inUse() const { return _users > 0; }

protected:
    // owner: the object that is this holder; nothing is let go once it is gone.
    explicit ShownRows(QObject* owner)
        : _owner(owner) {}
    ~ShownRows() = default;
    ShownRows(const ShownRows&) = delete;
    ShownRows& operator=(const ShownRows&) = delete;

    // Lets the rows go: a load under way then sets nothing, the next load reads them again.
    virtual void releaseRows() = 0;

private:
    QObject* _owner;
    int _users = 0;
};
