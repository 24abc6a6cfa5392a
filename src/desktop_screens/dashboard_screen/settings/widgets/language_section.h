#pragma once

#include <QPointer>
#include <QWidget>

class LocaleProvider;
class QPushButton;

// The choice of the interface language: a chip for "English" and one for "اردو" (their own words,
// never translated), the current one filled. Choosing the other stores it and switches every text;
// choosing the current one changes nothing.
class LanguageSection : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSection(LocaleProvider& locale, QWidget* parent = nullptr);

private:
    void refresh();

    QPointer<LocaleProvider> _locale;
    QPushButton* _english = nullptr;
    QPushButton* _urdu = nullptr;
};
