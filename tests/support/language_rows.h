#pragma once

#include "core/localization/app_language.h"

#include <QString>
#include <QtTest>

// Cases that run once in each interface language.
namespace test_support {

// A column "urdu" with the rows "English" and "Urdu".
inline void addLanguageRows() {
    QTest::addColumn<bool>("urdu");
    QTest::newRow("English") << false;
    QTest::newRow("Urdu") << true;
}

// An English text of the interface as the language shows it; in Urdu, a text that the table lacks
// comes back as a mark that no screen shows, so the comparison fails.
inline QString inLanguage(bool urdu, const QString& english) {
    return urdu ? Lang::urduTable().value(english,
                                          QStringLiteral("<no Urdu for ") + english + QLatin1Char('>'))
                : english;
}

} // namespace test_support

using test_support::addLanguageRows;
using test_support::inLanguage;
