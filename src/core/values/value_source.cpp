/*
 * Converts between QVariant values and the plain cells that readers of long lists take. cell()
 * picks the kind from the value's type and fills the one field that goes with it; valueOf()
 * reverses this.
 */
#include "core/values/value_source.h"

#include "core/values/value_reader.h"

ValueSource::Cell ValueSource::cell(const QString& key) const {
    const QVariant found = value(key);
    Cell cell;
    if (ValueReader::isAbsent(found)) {
        return cell;
    }
    switch (found.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        cell.kind = Cell::Kind::Integer;
        cell.integer = found.toLongLong();
        return cell;
    case QMetaType::Double:
    case QMetaType::Float:
        cell.kind = Cell::Kind::Real;
        cell.real = found.toDouble();
        return cell;
    case QMetaType::QString:
        cell.kind = Cell::Kind::Text;
        cell.text = found.toString();
        return cell;
    // A bool or a date-time ends here. The cell carries no data for it, so valueOf() needs the key
    // to read it again.
    default:
        cell.kind = Cell::Kind::Other;
        return cell;
    }
}

QVariant ValueSource::valueOf(const Cell& cell, const QString& key) const {
    switch (cell.kind) {
    case Cell::Kind::Absent:
        return {};
    case Cell::Kind::Integer:
        // The original width is not kept: an int 5 comes back as a 64-bit 5.
        return QVariant::fromValue<qlonglong>(cell.integer);
    case Cell::Kind::Real:
        return cell.real;
    case Cell::Kind::Text:
        return cell.text;
    case Cell::Kind::Other:
        break;
    }
    return value(key);
}
