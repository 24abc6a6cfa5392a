#pragma once

#include <QLineEdit>
#include <QString>
#include <QTest>

namespace test_support {

// Empties the field and types the text into it key by key, as a user replacing what it held.
inline void retype(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
}

} // namespace test_support
