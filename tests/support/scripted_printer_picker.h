#pragma once

#include "core/documents/document_printer.h"
#include "core/documents/printer_picker.h"
#include "core/widgets/system_document_printer.h"
#include "support/pdf_pages.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QPageLayout>
#include <QPrinter>
#include <QStringList>
#include <memory>

// Answers the print dialog as a test tells it: "Print to File (PDF)" into a file of its folder, a
// cancel, or a file no printer can start on (its folder does not exist). It can hold its answer
// until the test releases it, as a user who has not chosen yet.
class ScriptedPrinterPicker : public QObject, public PrinterPicker {
    Q_OBJECT
public:
    enum class Answer { printToFile, cancel, unwritableFile };

    explicit ScriptedPrinterPicker(QString folder)
        : _folder(std::move(folder)) {}

    // Installs the program's own printer with this picker in place of the system dialog.
    static std::shared_ptr<ScriptedPrinterPicker> install(const QString& folder) {
        auto picker = std::make_shared<ScriptedPrinterPicker>(folder);
        DocumentPrinter::install(std::make_shared<SystemDocumentPrinter>(picker));
        return picker;
    }

    QCoro::Task<bool> setUp(QPrinter& printer) override {
        ++asked;
        proposed = printer.pageLayout();
        if (hold) {
            co_await qCoro(this, &ScriptedPrinterPicker::released);
        }
        if (answer == Answer::cancel) {
            co_return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Paper and margins of the user's choice, which the document's own page overrides.
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        const QString path = answer == Answer::unwritableFile
                                 ? QDir(_folder).filePath(QStringLiteral("missing/printed.pdf"))
                                 : QDir(_folder).filePath(QStringLiteral("printed_%1.pdf").arg(asked));
        printer.setOutputFileName(path);
        if (answer == Answer::printToFile) {
            files << path;
        }
        co_return true;
    }

    // The text of every file printed so far, read back from the PDFs.
    QString printedText() const {
        QStringList texts;
        for (const QString& path : files) {
            QFile file(path);
            texts << (file.open(QIODevice::ReadOnly) ? readPdf(file.readAll()).allText() : QString());
        }
        return texts.join(QLatin1Char('\n'));
    }

    Answer answer = Answer::printToFile;
    bool hold = false;
    int asked = 0;
    QPageLayout proposed;
    QStringList files;

signals:
    void released();

private:
    QString _folder;
};
