#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Makes a picture the user picked the shop's logo: a new file "logo_<milliseconds>.jpg" in the logos
// folder (LogoValidator::logosFolder(), created when missing). A picture that decodes is written as a
// JPEG at quality 85, scaled down (nearest neighbour) to 600 pixels wide when it is wider, its
// transparent parts on white; a file that does not decode as a picture (also one that would need
// more memory than the image reader allows), or whose JPEG cannot be written, is copied byte for
// byte under that name. Earlier logo files stay.
class LogoImporter {
public:
    static constexpr int maxWidth = 600;
    static constexpr int jpegQuality = 85;

    // The new file's path, or nothing when even the copy failed (logged "❌ Image error: "). The
    // work runs on a worker thread.
    static QCoro::Task<std::optional<QString>> importPicked(QString pickedPath);
    // The same on the calling thread.
    static std::optional<QString> importNow(const QString& pickedPath);
};
