/*
 * Appends orders to lists that run in step, oldest first, with the order numbers packed into one
 * string, and reads them by place from the newest back.
 */
#include "services/invoice_list.h"

void InvoiceList::append(const Entry& entry, std::string_view number) {
    _entries.push_back(entry);
    _numbers.append(number);
    _numberEnds.push_back(static_cast<quint32>(_numbers.size()));
}

quint32 InvoiceList::kindOf(Kind kind) {
    // Payment 1 and status 2 give 0x100000002, so no two pairs share a key.
    const quint64 key = (quint64{kind.payment} << 32) | kind.status;
    const auto found = _kindIndex.constFind(key);
    if (found != _kindIndex.constEnd()) {
        return found.value();
    }
    kinds.push_back(kind);
    const auto index = static_cast<quint32>(kinds.size() - 1);
    _kindIndex.insert(key, index);
    return index;
}

std::string_view InvoiceList::numberOf(std::size_t place) const {
    const std::size_t at = stored(place);
    // With "A1" and "B22" stored, place 0 starts at 2 and is 3 long. Appending may move the bytes,
    // so the view must not be kept across it.
    const std::size_t start = at == 0 ? 0 : _numberEnds[at - 1];
    return std::string_view(_numbers).substr(start, _numberEnds[at] - start);
}

QString InvoiceList::numberTextOf(std::size_t place) const {
    const std::string_view number = numberOf(place);
    return QString::fromUtf8(number.data(), static_cast<qsizetype>(number.size()));
}
