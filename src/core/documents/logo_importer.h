#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Makes a picture the user picked the shop's logo: a new file "logo_<milliseconds>.jpg" in the logos
// folder (LogoValidator::logosFolder(), created when missing). The pick is checked first: a file on
// this computer (never a network share or a URL), at most 2 MB, a PNG, JPEG or GIF by its content
// that decodes within the image reader's allocation limit. It is then written as a JPEG at quality 85,
// scaled down (nearest neighbour) to 600 pixels wide when it is wider, its transparent parts on white.
// A pick that fails a check, or whose JPEG cannot be written, is refused: nothing is copied, so the
// logos folder only ever holds pictures that print. Earlier logo files stay.
class LogoImporter {
public:
    static constexpr int maxWidth = 600;
    static constexpr int jpegQuality = 85;

    struct Outcome {
        // The new file's path; nothing when the pick was refused.
        std::optional<QString> path;
        // Why it was refused, an English sentence for the user; empty when it was taken.
        QString refusal;
    };

    // The work runs on a worker thread.
    static QCoro::Task<Outcome> importPicked(QString pickedPath);
    // The same on the calling thread.
    static Outcome importNow(const QString& pickedPath);
};
