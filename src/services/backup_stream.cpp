#include "services/backup_stream.h"

#include "core/shell/app_error.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>
#include <exception>
#include <memory>
#include <rapidjson/error/en.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>
#include <vector>

namespace {
constexpr size_t streamBufferBytes = 64 * 1024;
// How often, in elements, the share read is told.
constexpr int elementsBetweenShares = 2048;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The file as the reader takes it, ending early (as if the file ended there) once more than the
// limit was read since the mark: a single value that large never reaches memory whole.
class BoundedStream {
public:
    using Ch = char;

    explicit BoundedStream(rapidjson::FileReadStream& in)
        : _in(in) {}

    Ch Peek() const { return pastLimit() ? '\0' : _in.Peek(); }
    Ch Take() { return pastLimit() ? '\0' : _in.Take(); }
    size_t Tell() const { return _in.Tell(); }
    // Not used by a reader that copies what it reads.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

    void mark() { _mark = _in.Tell(); }
    size_t marked() const { return _mark; }
    bool pastLimit() const { return _in.Tell() - _mark > static_cast<size_t>(BackupStream::largestValueBytes); }

private:
    rapidjson::FileReadStream& _in;
    size_t _mark = 0;
};

// The reader's events, turned into the backup's lists and elements.
class BackupEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, BackupEvents> {
public:
    BackupEvents(const BackupStream::Handlers& handlers, BoundedStream& stream, qint64 size)
        : _handlers(handlers)
        , _stream(stream)
        , _size(size) {}

    BackupStream::Outline outline;
    // Why reading stopped before the end: a limit passed, or the file is no backup object.
    QString refusal;
    std::exception_ptr failure;

    bool Null() { return scalar(QJsonValue(QJsonValue::Null)); }
    bool Bool(bool value) { return scalar(QJsonValue(value)); }
    bool Int(int value) { return scalar(QJsonValue(value)); }
    bool Uint(unsigned value) { return scalar(QJsonValue(static_cast<qint64>(value))); }
    bool Int64(int64_t value) { return scalar(QJsonValue(static_cast<qint64>(value))); }
    // Past the signed range a whole number is read as a double, as Qt's own reader does.
    bool Uint64(uint64_t value) {
        return scalar(value > static_cast<uint64_t>(std::numeric_limits<qint64>::max())
                          ? QJsonValue(static_cast<double>(value))
                          : QJsonValue(static_cast<qint64>(value)));
    }
    bool Double(double value) { return scalar(QJsonValue(value)); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return scalar(QJsonValue(QString::fromUtf8(text, length)));
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        _stream.mark();
        if (_skipping > 0) {
            return true;
        }
        const QString key = QString::fromUtf8(text, length);
        if (!_building.empty()) {
            _building.back().key = key;
            return withinRowLimit();
        }
        _key = key;
        return true;
    }
    bool StartObject() { return start(true); }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool StartArray() { return start(false); }
    bool EndArray(rapidjson::SizeType) { return end(); }

private:
    enum class Where { beforeTop, inTop, inData, inList, afterTop };

    // A container of the element being built.
    struct Frame {
        bool isObject = true;
        QJsonObject object;
        QJsonArray array;
        QString key;
    };

    bool scalar(const QJsonValue& value) {
        _stream.mark();
        if (_skipping > 0) {
            return true;
        }
        if (!_building.empty()) {
            return add(value) && withinRowLimit();
        }
        switch (_where) {
        case Where::beforeTop:
            return refuse(QStringLiteral("the answer is not an object"));
        case Where::inTop:
            if (_key == QLatin1String("success")) {
                outline.success = value.isBool() && value.toBool();
            }
            return true;
        case Where::inList:
            return deliver(value);
        case Where::inData:
        case Where::afterTop:
            return true;
        }
        return true;
    }

    bool start(bool isObject) {
        _stream.mark();
        // Counted everywhere, in the parts passed over too: the reader keeps a little of each level
        // that is open.
        if (_depth >= BackupStream::deepestNesting) {
            return refuse(QStringLiteral("%1 nested deeper than %2 levels")
                              .arg(_building.empty() ? QStringLiteral("a value") : QStringLiteral("a row"))
                              .arg(BackupStream::deepestNesting));
        }
        ++_depth;
        if (_skipping > 0) {
            ++_skipping;
            return true;
        }
        if (!_building.empty()) {
            if (!countValue()) {
                return false;
            }
            _building.push_back(Frame{isObject, {}, {}, {}});
            return withinRowLimit();
        }
        switch (_where) {
        case Where::beforeTop:
            if (!isObject) {
                return refuse(QStringLiteral("the answer is not an object"));
            }
            _where = Where::inTop;
            return true;
        case Where::inTop:
            if (!isObject && _key == QLatin1String("users")) {
                return beginList(false);
            }
            if (isObject && _key == QLatin1String("data")) {
                outline.dataIsObject = true;
                _where = Where::inData;
                return true;
            }
            _skipping = 1;
            return true;
        case Where::inData:
            if (!isObject) {
                return beginList(true);
            }
            _skipping = 1;
            return true;
        case Where::inList:
            _rowStart = _stream.marked();
            _rowValues = 0;
            _building.push_back(Frame{isObject, {}, {}, {}});
            return true;
        case Where::afterTop:
            return true;
        }
        return true;
    }

    bool end() {
        _stream.mark();
        --_depth;
        if (_skipping > 0) {
            --_skipping;
            return true;
        }
        if (!_building.empty()) {
            Frame done = std::move(_building.back());
            _building.pop_back();
            const QJsonValue value = done.isObject ? QJsonValue(done.object) : QJsonValue(done.array);
            if (_building.empty()) {
                return deliver(value);
            }
            put(value);
            return true;
        }
        switch (_where) {
        case Where::inList:
            _where = _listInData ? Where::inData : Where::inTop;
            return guarded([this] {
                if (_handlers.listEnds) {
                    _handlers.listEnds();
                }
                return true;
            });
        case Where::inData:
            _where = Where::inTop;
            return true;
        case Where::inTop:
            _where = Where::afterTop;
            return true;
        case Where::beforeTop:
        case Where::afterTop:
            return true;
        }
        return true;
    }

    bool beginList(bool inData) {
        return guarded([this, inData] {
            if (_handlers.listBegins && _handlers.listBegins(_key, inData)) {
                _where = Where::inList;
                _listInData = inData;
            } else {
                _skipping = 1;
            }
            return true;
        });
    }

    // A value of the row being built: counted (a container as it begins), then put in its place.
    bool add(const QJsonValue& value) {
        if (!countValue()) {
            return false;
        }
        put(value);
        return true;
    }

    void put(const QJsonValue& value) {
        Frame& frame = _building.back();
        if (frame.isObject) {
            frame.object.insert(frame.key, value);
        } else {
            frame.array.append(value);
        }
    }

    bool deliver(const QJsonValue& element) {
        if (++_elements % elementsBetweenShares == 0) {
            tellShare();
        }
        return guarded([this, &element] {
            if (_handlers.element && !_handlers.element(element)) {
                outline.stopped = true;
                return false;
            }
            return true;
        });
    }

    // A row holds a few dozen values; one with thousands is no row, and building it would cost as
    // much memory as its bytes many times over, and time (an object's keys are kept in order).
    bool countValue() {
        if (++_rowValues > BackupStream::mostValuesInRow) {
            return refuse(QStringLiteral("a row of more than %1 values").arg(BackupStream::mostValuesInRow));
        }
        return true;
    }

    bool withinRowLimit() {
        if (_stream.Tell() - _rowStart > static_cast<size_t>(BackupStream::largestValueBytes)) {
            return refuse(QStringLiteral("a row larger than %1 MB").arg(BackupStream::largestValueBytes >> 20));
        }
        return true;
    }

    void tellShare() {
        if (_handlers.progress && _size > 0) {
            guarded([this] {
                _handlers.progress(static_cast<double>(_stream.Tell()) / static_cast<double>(_size));
                return true;
            });
        }
    }

    bool refuse(QString reason) {
        refusal = std::move(reason);
        return false;
    }

    // Runs a handler; what it raises stops reading and is raised again after it.
    template <typename Work> bool guarded(Work&& work) {
        try {
            return work();
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    }

    const BackupStream::Handlers& _handlers;
    BoundedStream& _stream;
    const qint64 _size;
    Where _where = Where::beforeTop;
    QString _key;
    bool _listInData = false;
    int _skipping = 0;
    // Containers open where reading is, from the outermost object.
    int _depth = 0;
    std::vector<Frame> _building;
    // Values of the row being built, at every level.
    int _rowValues = 0;
    size_t _rowStart = 0;
    qint64 _elements = 0;
};
} // namespace

BackupStream::Outline BackupStream::read(const QString& path, const Handlers& handlers) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) {
        throw AppError(QStringLiteral("The backup %1 cannot be read.").arg(path));
    }
    std::vector<char> buffer(streamBufferBytes);
    rapidjson::FileReadStream input(file.get(), buffer.data(), buffer.size());
    BoundedStream stream(input);
    BackupEvents events(handlers, stream, QFileInfo(path).size());
    rapidjson::Reader reader;
    // Iterative: however deep the nesting, the reader's own stack stays on the heap and small.
    const rapidjson::ParseResult parsed =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                     rapidjson::kParseFullPrecisionFlag>(stream, events);
    if (events.failure) {
        std::rethrow_exception(events.failure);
    }
    if (events.outline.stopped) {
        return events.outline;
    }
    if (!parsed) {
        const QString why = !events.refusal.isEmpty() ? events.refusal
                            : stream.pastLimit()
                                ? QStringLiteral("a value larger than %1 MB").arg(largestValueBytes >> 20)
                                : QString::fromUtf8(rapidjson::GetParseError_En(parsed.Code()));
        throw AppError(QStringLiteral("The backup could not be read (%1 at byte %2).").arg(why).arg(parsed.Offset()));
    }
    if (handlers.progress) {
        handlers.progress(1.0);
    }
    return events.outline;
}

bool BackupStream::holdsRowsOf(const QString& path, const QStringList& tables) {
    Handlers handlers;
    handlers.listBegins = [&tables](const QString& key, bool inData) { return inData && tables.contains(key); };
    handlers.element = [](const QJsonValue&) { return false; };
    return read(path, handlers).stopped;
}
