/*
 * Lays out a sale's receipt as a roll strip or an A4 invoice, and offers it as a PDF, a saved file
 * or a print job. buildReceipt fetches the logo, then receiptDocument packs order, settings and
 * picture into a ReceiptDocument, which paints alike on a PDF writer and on a printer. Both
 * layouts push one cursor, ReceiptSheet::y, down the page: line advances it, while textAt answers
 * a height and leaves the advance to the caller. The same painting code also runs without a
 * painter to measure, so cursor moves must not depend on one.
 */
#include "services/receipt_service.h"

#include "core/shell/app_config.h"
#include "core/shell/app_error.h"
#include "core/documents/barcode_symbol.h"
#include "core/network/logo_validator.h"
#include "core/values/money.h"
#include "core/values/money_text.h"
#include "services/receipt_sheet.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>
#include <cmath>
#include <functional>

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so a 58 mm roll is about 164.4 points wide.
constexpr double receiptPointsPerMm = 72.0 / 25.4;
// Each layout takes most of its text sizes as offsets from its base (b + 1, b() - 2), so a change
// here moves them together and alters row heights and page breaks with them. The 30 and 22 in the
// A4 header are fixed and stay as they are.
constexpr double thermalBase = 8;
constexpr double a4Base = 10;

const QString makerName = QString::fromLatin1(AppConfig::makerName);
const QString makerEmail = QString::fromLatin1(AppConfig::makerEmail);
const QString makerPhones = AppConfig::makerPhoneLine();

const QColor a4Red(0xDE, 0x1B, 0x38);
const QColor a4Slate(0x2C, 0x32, 0x40);
const QColor a4Rule(0xE0, 0xE0, 0xE0);
const QColor a4Body(0x11, 0x11, 0x11);
const QColor a4Muted(0x44, 0x44, 0x44);
const QColor a4Alternate(0xFA, 0xFA, 0xFA);

QString receiptText(const std::optional<QString>& value) {
    return value.value_or(QString());
}

// Unset, empty and whitespace-only values count alike. A false answer also proves that the
// optional holds a value, which is what lets callers dereference it straight afterwards.
bool receiptBlank(const std::optional<QString>& value) {
    return !value || value->trimmed().isEmpty();
}

// The tax row of the receipt, the same in both layouts: whether it is printed, and its label.
struct ReceiptTaxRow {
    bool shown = false;
    QString label;
};

ReceiptTaxRow receiptTaxRowOf(const ReceiptFigures& figures, const Settings& settings) {
    ReceiptTaxRow row;
    // The tax charged is printed unless the shop turned its row off.
    row.shown = figures.tax.isPositive() && settings.printsTaxBreakdown();
    // The rate the order was charged at, as the till worked it out on the goods after their share
    // of the discount.
    const Money taxed = figures.taxedGoods();
    // The rate is worked back from the amounts and rounded to a whole percent: a tax of 170 on
    // 1000 of taxed goods reads "Tax (17%)", and a rate of 12.4% reads "Tax (12%)". Without a
    // positive base there is nothing to divide by, so the label goes without a rate.
    row.label = taxed.isPositive()
                    ? QStringLiteral("Tax (%1%)")
                          .arg(QString::number(std::round(figures.tax.ratioTo(taxed) * 100), 'f', 0))
                    : QStringLiteral("Tax");
    return row;
}

// What a transfer line adds under its name; empty for any other line.
QString receiptTransferNote(const ReceiptItem& item, const Settings& settings) {
    if (!item.transfer) {
        return QString();
    }
    // The note receives the formatter so that its amounts carry the shop's currency, like the
    // prices printed around it.
    return item.transfer->note(
        [&settings](Money amount) { return ReceiptService::formatMoney(amount, settings); });
}

// --- The roll receipt ---------------------------------------------------------------------------

void paintThermal(ReceiptSheet& sheet, const OrderData& data, const Settings& settings, const QImage& logo) {
    // Runs with or without a painter and must move sheet.y the same way in both cases:
    // ReceiptDocument::pageSize runs it without one to learn how long the roll has to be.
    // Something that advances y inside a painter test would make the measured page too short.
    const double b = thermalBase;
    const double left = 10;
    // Ten points of margin on each side; the floor of 1 keeps a very narrow sheet from giving a
    // zero or negative text width.
    const double span = std::max(1.0, sheet.width() - 20);
    const auto centred = [&](const QFont& font, const QString& text) {
        sheet.line(left, span, font, text, Qt::AlignHCenter);
    };
    const auto rule = [&] {
        sheet.y += 3;
        sheet.hline(left, left + span, sheet.y, 0.5, Qt::black);
        sheet.y += 3;
    };
    // The amount takes the width it needs plus one point, and the label wraps in what is left, 4
    // points away. On the 58 mm roll the span is about 144.4, so an amount 50 wide leaves the
    // label 144.4 - 51 - 4 = 89.4.
    const auto row = [&](const QString& label, const QString& money, double size, bool boldAmount) {
        sheet.y += 2;
        const QFont labelFont = sheet.font(size);
        const QFont moneyFont = sheet.font(size, boldAmount);
        const double moneyWidth = sheet.widthOf(moneyFont, money) + 1;
        // Both texts start at the same y, so the cursor moves after the two calls, by the taller
        // one.
        const double height = std::max(sheet.textAt(left, span - moneyWidth - 4, labelFont, label, Qt::AlignLeft),
                                       sheet.textAt(left + span - moneyWidth, moneyWidth, moneyFont, money, Qt::AlignRight));
        sheet.y += height + 2;
    };

    sheet.y = 6;
    if (!logo.isNull()) {
        const QRectF disc((sheet.width() - 80) / 2, sheet.y, 80, 80);
        if (QPainter* painter = sheet.painter()) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::black);
            painter->drawEllipse(disc);
            // The picture is clipped to a circle 64 points across (80 less 8 on each side), which
            // leaves a black ring around it. It is first fitted whole into the circle's square: a
            // 200 x 100 logo becomes 64 x 32.
            const QRectF inner = disc.adjusted(8, 8, -8, -8);
            QPainterPath circle;
            circle.addEllipse(inner);
            painter->setClipPath(circle);
            const QSizeF fitted = QSizeF(logo.size()).scaled(inner.size(), Qt::KeepAspectRatio);
            painter->drawImage(QRectF(inner.center().x() - fitted.width() / 2, inner.center().y() - fitted.height() / 2,
                                      fitted.width(), fitted.height()),
                               logo);
            // Lifts the clip as well as the pen and brush; without it everything painted further
            // down would be cut away by the logo's circle.
            painter->restore();
        }
        // Outside the painter test, because the disc takes its 80 points of paper when the roll is
        // only being measured too.
        sheet.y += 80;
    }
    sheet.y += 6;
    centred(sheet.font(b + 1, false, true), QStringLiteral("We're here to help"));
    sheet.y += 6;
    // The settings form stores an empty text for a field left empty: like A4, such a value prints
    // nothing rather than a bare label.
    if (!receiptBlank(settings.companyName)) {
        centred(sheet.font(b, true), *settings.companyName);
    }
    if (!receiptBlank(settings.address)) {
        centred(sheet.font(b - 1), QStringLiteral("Address: ") + *settings.address);
    }
    if (!receiptBlank(settings.phone)) {
        centred(sheet.font(b - 1), QStringLiteral("Phone: ") + *settings.phone);
    }
    if (!receiptBlank(settings.ntn)) {
        centred(sheet.font(b - 1), QStringLiteral("NTN: ") + *settings.ntn);
    }
    sheet.y += 6;
    centred(sheet.font(b - 2), QStringLiteral("We proudly support local businesses"));
    rule();
    centred(sheet.font(b + 1, true), QStringLiteral("Receipt"));
    sheet.y += 4;
    centred(sheet.font(b), QStringLiteral("Receipt #: ") + data.orderNumber);
    centred(sheet.font(b), ReceiptService::formatDate(data.date));
    centred(sheet.font(b), QStringLiteral("Customer: ") +
                               (data.customerName.isEmpty() ? QStringLiteral("Walk-in Customer") : data.customerName));
    rule();
    const ReceiptFigures& figures = data.figures;
    for (const ReceiptItem& item : figures.items) {
        sheet.line(left, span, sheet.font(b), item.productName, Qt::AlignLeft);
        const QString transferNote = receiptTransferNote(item, settings);
        if (!transferNote.isEmpty()) {
            sheet.line(left, span, sheet.font(b - 2), transferNote, Qt::AlignLeft);
        }
        const QString each = QString::number(item.quantity) + QStringLiteral(" x ") +
                             ReceiptService::formatMoney(item.price, settings);
        const QString total = ReceiptService::formatMoney(item.total, settings);
        // Split as in the row helper above: the line total is measured first, and the quantity and
        // unit price wrap in the width it leaves.
        const double totalWidth = sheet.widthOf(sheet.font(b), total) + 1;
        const double height =
            std::max(sheet.textAt(left, span - totalWidth - 4, sheet.font(b - 1), each, Qt::AlignLeft),
                     sheet.textAt(left + span - totalWidth, totalWidth, sheet.font(b), total, Qt::AlignRight));
        sheet.y += height + 4;
    }
    rule();
    const ReceiptTaxRow taxRow = receiptTaxRowOf(figures, settings);
    const auto money = [&settings](Money amount) {
        return ReceiptService::formatMoney(amount, settings);
    };
    row(QStringLiteral("Sub Total"), money(figures.subtotal), b, false);
    // The total takes the discount off: its row stands between the subtotal and the total.
    if (figures.discount.isPositive()) {
        row(QStringLiteral("Discount"), QStringLiteral("-") + money(figures.discount), b, false);
    }
    if (taxRow.shown) {
        row(taxRow.label, money(figures.tax), b, false);
    }
    row(QStringLiteral("Total"), money(figures.totalAmount), b + 1, true);
    rule();
    row(QStringLiteral("Received Cash"), money(figures.cashReceived), b, false);
    sheet.y += 10;
    // The 58 mm roll, with its span of about 144.4, still has room for the full 140 points; the
    // minimum takes effect on a narrower sheet.
    const double barsWidth = std::min(140.0, span);
    sheet.barcode(QRectF((sheet.width() - barsWidth) / 2, sheet.y, barsWidth, 50), data.orderNumber, b - 2);
    sheet.y += 50;
    sheet.y += 6;
    centred(sheet.font(b - 2), QStringLiteral("A receipt or proof of purchase must accompany returns."));
    sheet.y += 4;
    centred(sheet.font(b), settings.footerMessage.value_or(QStringLiteral("Thank you for shopping with us!")));
    sheet.y += 10;
    rule();
    sheet.y += 6;
    centred(sheet.font(b - 1, true), QStringLiteral("Powered by ") + makerName);
    sheet.y += 4;
    centred(sheet.font(b - 2), makerPhones);
    sheet.y += 2;
    centred(sheet.font(b - 2), QStringLiteral("Email us:"));
    centred(sheet.font(b - 2, true), makerEmail);
    // This last gap counts in the height that pageSize reads from sheet.y, so the paper ends a
    // little below the closing line.
    sheet.y += 6;
}

// --- The A4 invoice -----------------------------------------------------------------------------

class A4Invoice {
public:
    // Keeps references to the sheet, order, settings and logo, so these must outlive the object;
    // paint in ReceiptDocument and measureBottom each use it as a local. newPage has to move the
    // device to a fresh page, since breakPage goes on painting as soon as it returns.
    A4Invoice(ReceiptSheet& sheet, const OrderData& data, const Settings& settings, const QImage& logo,
              std::function<void()> newPage)
        : _sheet(sheet)
        , _data(data)
        , _settings(settings)
        , _logo(logo)
        , _newPage(std::move(newPage)) {}

    // Paints every page; answers how many there are.
    int paint() {
        // Each section starts where the one before left _sheet.y, so the calls cannot be reordered
        // without moving things on paper. The page count starts at 1 because breakPage counts only
        // the pages it opens.
        _pages = 1;
        _sheet.y = 0;
        header();
        _sheet.y += 24;
        orderMeta();
        _sheet.y += 20;
        itemsTable();
        _sheet.y += 20;
        // The totals stay together: they go to a new page when they do not fit above the footer.
        const double bottomHeight = measureBottom();
        if (_sheet.y + bottomHeight > bodyBottom()) {
            breakPage();
        }
        bottomSection();
        // breakPage has drawn the footer of each page it closed; the last page is still without
        // one.
        footer();
        return _pages;
    }

private:
    static constexpr double pad = 24;
    // Table cells keep 8 pt at the sides and a tighter 1.5 pt above and below, so that a sale of 60
    // lines fits on two pages.
    static constexpr double cellPadY = 1.5;
    double b() const { return a4Base; }
    double contentWidth() const { return _sheet.width() - 2 * pad; }
    // Adds up the pieces that footer() paints: 12 points, an empty line, 2 points, the maker's
    // line, 12 points. The two must change together, or the band no longer fits its text and
    // bodyBottom is off.
    double footerHeight() const {
        return 12 + _sheet.heightOf(_sheet.font(b() - 2), contentWidth(), footerLine()) + 2 +
               _sheet.heightOf(_sheet.font(b() - 2), contentWidth(), QString()) + 12;
    }
    // The lowest y that body content may reach: the top of the footer band less a gap of 24. The
    // page-break tests compare against it.
    double bodyBottom() const { return ReceiptService::a4Height - footerHeight() - pad; }

    QString footerLine() const {
        return QStringLiteral("Developed by ") + makerName + QStringLiteral(" | ") + makerEmail + QStringLiteral(" | ") +
               makerPhones;
    }

    // The footer comes first because it belongs to the page being left. Later pages have no header
    // band, so their content begins 24 points from the top.
    void breakPage() {
        footer();
        _newPage();
        ++_pages;
        _sheet.y = pad;
    }

    void header() {
        // Painted once, on the first page, at fixed coordinates from the top edge. It sets
        // _sheet.y itself several times and leaves it below the name block, where orderMeta goes
        // on.
        const double bandHeight = 90;
        const double logoWidth = 120;
        // Logo box.
        _sheet.fill(QRectF(0, 0, logoWidth, bandHeight), Qt::white);
        if (QPainter* painter = _sheet.painter()) {
            const QRectF inner(12, 12, logoWidth - 24, bandHeight - 24);
            if (!_logo.isNull()) {
                const QSizeF fitted = QSizeF(_logo.size()).scaled(inner.size(), Qt::KeepAspectRatio);
                painter->drawImage(QRectF(inner.center().x() - fitted.width() / 2,
                                          inner.center().y() - fitted.height() / 2, fitted.width(), fitted.height()),
                                   _logo);
            } else {
                // Without a logo the company name's first letter fills the box, or "P" when the
                // name is unset or empty.
                const QString name = receiptText(_settings.companyName);
                painter->setFont(_sheet.font(30, true));
                painter->setPen(a4Red);
                painter->drawText(inner, Qt::AlignCenter, name.isEmpty() ? QStringLiteral("P") : name.left(1).toUpper());
            }
            // Red panel, its lower-left corner rounded.
            QPainterPath panel;
            // The outline runs clockwise from the top left and stops 60 points short of the
            // lower-left corner. From there the arc follows a circle 120 points across, from its
            // lowest point (270 degrees) a quarter turn back to its leftmost (180), and closing
            // the path draws the rest of the left edge.
            const QRectF area(logoWidth, 0, _sheet.width() - logoWidth, bandHeight);
            panel.moveTo(area.topLeft());
            panel.lineTo(area.topRight());
            panel.lineTo(area.bottomRight());
            panel.lineTo(area.left() + 60, area.bottom());
            panel.arcTo(QRectF(area.left(), area.bottom() - 120, 120, 120), 270, -90);
            panel.closeSubpath();
            painter->fillPath(panel, a4Red);
        }
        // The two lists grow in step: line n is measured and drawn with font n, so whatever is
        // added to one needs its partner in the other.
        QStringList lines;
        QList<QFont> fonts;
        // Phone and address also obey the shop's print switches; the NTN and the email below need
        // only a value.
        if (_settings.printsPhone() && !receiptBlank(_settings.phone)) {
            lines << QStringLiteral("Tel: ") + *_settings.phone;
            fonts << _sheet.font(b());
        }
        if (_settings.printsAddress() && !receiptBlank(_settings.address)) {
            lines << QStringLiteral("Address: ") + *_settings.address;
            fonts << _sheet.font(b() - 1);
        }
        if (!receiptBlank(_settings.ntn)) {
            lines << QStringLiteral("NTN: ") + *_settings.ntn;
            fonts << _sheet.font(b() - 1, true);
        }
        if (!receiptBlank(_settings.email)) {
            lines << *_settings.email;
            fonts << _sheet.font(b() - 1);
        }
        // Starts 60 points into the red panel, the width of its rounded corner, so that wrapped
        // lines keep clear of the curve.
        const double textLeft = logoWidth + 60;
        const double textWidth = _sheet.width() - textLeft - 20;
        double linesHeight = 0;
        for (int n = 0; n < lines.size(); ++n) {
            linesHeight += _sheet.heightOf(fonts[n], textWidth, lines[n]);
        }
        _sheet.y = 18 + std::max(0.0, (bandHeight - 18 - linesHeight) / 2);
        for (int n = 0; n < lines.size(); ++n) {
            _sheet.line(textLeft, textWidth, fonts[n], lines[n], Qt::AlignRight, Qt::white);
        }
        // Name block and title.
        _sheet.y = bandHeight;
        const QString name =
            _settings.companyName ? _settings.companyName->toUpper() : QStringLiteral("POS");
        const QFont nameFont = _sheet.font(b() + 8, true);
        // Measured at the width it is drawn with below, 320 less 24 on each side; a different
        // width could wrap differently and leave the block too low. The 24 added are 12 points
        // above and 12 below the text.
        const double nameHeight = _sheet.heightOf(nameFont, 320 - 48, name) + 24;
        if (QPainter* painter = _sheet.painter()) {
            QPainterPath block;
            const QRectF area(0, _sheet.y, 320, nameHeight);
            // Capped at the block's height: a block 46 points high gets a radius of 46, since an
            // arc of 50 would begin above its top edge.
            const double radius = std::min(50.0, nameHeight);
            block.moveTo(area.topLeft());
            block.lineTo(area.topRight());
            block.lineTo(area.right(), area.bottom() - radius);
            block.arcTo(QRectF(area.right() - 2 * radius, area.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
            block.lineTo(area.bottomLeft());
            block.closeSubpath();
            painter->fillPath(block, a4Slate);
        }
        const double top = _sheet.y;
        _sheet.y = top + 12;
        _sheet.textAt(24, 320 - 48, nameFont, name, Qt::AlignLeft | Qt::AlignVCenter, Qt::white);
        // Follows the shop's tax setting and not the tax of this order, so a sale charged no tax
        // is still titled "Tax Invoice" while the setting is on. Unset counts as off.
        const QString title = _settings.enableTax.value_or(false) ? QStringLiteral("Tax Invoice") : QStringLiteral("Receipt");
        const QFont titleFont = _sheet.font(22, true);
        const double titleHeight = _sheet.heightOf(titleFont, 250, title);
        // Centres the title against the name block, or starts level with it when the title is the
        // taller of the two.
        _sheet.y = top + std::max(0.0, (nameHeight - titleHeight) / 2);
        _sheet.textAt(_sheet.width() - 30 - 250, 250, titleFont, title, Qt::AlignRight, a4Body);
        _sheet.y = top + std::max(nameHeight, titleHeight);
    }

    void orderMeta() {
        // Two columns share this top: the customer on the left, order number and date on the
        // right. The cursor goes back up between them and ends below the longer one, so a customer
        // name that wraps pushes the table down.
        const double top = _sheet.y;
        const double half = contentWidth() / 2;
        _sheet.line(pad, half, _sheet.font(b()), QStringLiteral("Customer:"), Qt::AlignLeft, a4Red);
        _sheet.y += 4;
        const QString customer =
            _data.customerName.isEmpty() ? QStringLiteral("WALK-IN CUSTOMER") : _data.customerName.toUpper();
        _sheet.line(pad, half, _sheet.font(b() + 4, true), customer, Qt::AlignLeft, a4Body);
        const double leftBottom = _sheet.y;
        _sheet.y = top;
        metaPair(QStringLiteral("Order No:"), _data.orderNumber);
        metaPair(QStringLiteral("Date:"), ReceiptService::formatDate(_data.date));
        _sheet.y = std::max(leftBottom, _sheet.y);
    }

    void metaPair(const QString& label, const QString& value) {
        const QFont labelFont = _sheet.font(b(), true);
        const QFont valueFont = _sheet.font(b());
        // The value takes its natural width, up to half the content, and ends at the right margin;
        // the label is placed backwards from it, 10 points to its left. Longer values wrap inside
        // their half.
        const double valueWidth = std::min(contentWidth() / 2, _sheet.widthOf(valueFont, value) + 1);
        const double labelWidth = _sheet.widthOf(labelFont, label) + 1;
        const double right = pad + contentWidth();
        const double height =
            std::max(_sheet.textAt(right - valueWidth, valueWidth, valueFont, value, Qt::AlignRight, a4Body),
                     _sheet.textAt(right - valueWidth - 10 - labelWidth, labelWidth, labelFont, label, Qt::AlignLeft, a4Body));
        _sheet.y += height;
    }

    struct TableColumns {
        // Left edge and full width of each column, in the order number, name, quantity, price,
        // total. The widths include the 8 points of side padding that tableRow takes off for the
        // text.
        double x[5];
        double w[5];
    };

    TableColumns columns() const {
        TableColumns c{};
        // What the two fixed columns leave is shared 3 : 1.5 : 1.5. With 540 points of content 460
        // remain: 230 for the name and 115 each for price and total. The five widths add up to the
        // content width, so the table ends at the right margin.
        const double flexible = contentWidth() - 30 - 50;
        c.w[0] = 30;
        c.w[1] = flexible * 3 / 6;
        c.w[2] = 50;
        c.w[3] = flexible * 1.5 / 6;
        c.w[4] = flexible * 1.5 / 6;
        double x = pad;
        for (int n = 0; n < 5; ++n) {
            c.x[n] = x;
            x += c.w[n];
        }
        return c;
    }

    // One table row; answers its height. Drawn only when a painter is there.
    double tableRow(const QStringList& cells, const QFont& font, const QColor& background, const QColor& text,
                    bool measureOnly) {
        static const Qt::Alignment aligns[5] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                Qt::AlignRight};
        const TableColumns c = columns();
        double height = 0;
        // Expects five cells, one per column. The tallest decides the row's height, measured with
        // the width (column less 16) and font that the drawing below uses, so wrapped text stays
        // inside its borders.
        for (int n = 0; n < 5; ++n) {
            height = std::max(height, _sheet.heightOf(font, c.w[n] - 16, cells[n]) + 2 * cellPadY);
        }
        // Leaves before the cursor or the painter is touched, so that itemsTable can ask for a
        // row's height and then draw the same row.
        if (measureOnly) {
            return height;
        }
        const double top = _sheet.y;
        _sheet.fill(QRectF(pad, top, contentWidth(), height), background);
        _sheet.y = top + cellPadY;
        for (int n = 0; n < 5; ++n) {
            _sheet.textAt(c.x[n] + 8, c.w[n] - 16, font, cells[n], aligns[n], text);
        }
        // Borders come after the background, which would otherwise cover them.
        if (QPainter* painter = _sheet.painter()) {
            painter->setPen(QPen(a4Rule, 0.5));
            painter->setBrush(Qt::NoBrush);
            for (int n = 0; n < 5; ++n) {
                painter->drawRect(QRectF(c.x[n], top, c.w[n], height));
            }
        }
        _sheet.y = top + height;
        return height;
    }

    void tableHeader() {
        tableRow({QStringLiteral("#"), QStringLiteral("Item Name"), QStringLiteral("Qty"), QStringLiteral("Price"),
                  QStringLiteral("Total")},
                 _sheet.font(b(), true), a4Red, Qt::white, false);
    }

    void itemsTable() {
        tableHeader();
        // The closing row adds up the lines as they are printed; it does not read
        // figures.subtotal.
        qint64 quantities = 0;
        Money totals;
        const QFont font = _sheet.font(b());
        const QList<ReceiptItem>& items = _data.figures.items;
        for (int n = 0; n < items.size(); ++n) {
            const ReceiptItem& item = items.at(n);
            const QString transferNote = receiptTransferNote(item, _settings);
            // Sharing the cell with the name, the note is measured as part of the row, and a page
            // break cannot part the two.
            const QString name = transferNote.isEmpty() ? item.productName
                                                        : item.productName + QLatin1Char('\n') + transferNote;
            const QStringList cells{QString::number(n + 1), name, QString::number(item.quantity),
                                    ReceiptService::formatMoney(item.price, _settings),
                                    ReceiptService::formatMoney(item.total, _settings)};
            // Asked before anything of the row is drawn: a row that would pass bodyBottom moves
            // whole to the next page, below repeated column heads.
            if (_sheet.y + tableRow(cells, font, Qt::white, a4Body, true) > bodyBottom()) {
                breakPage();
                tableHeader();
            }
            // The shading goes by the item's index in the sale, so it carries on alternating
            // across a page break.
            tableRow(cells, font, n % 2 == 0 ? QColor(Qt::white) : a4Alternate, a4Body, false);
            quantities += item.quantity;
            totals += item.total;
        }
        const QStringList closing{QString(), QStringLiteral("Total"), QString::number(quantities), QString(),
                                  ReceiptService::formatMoney(totals, _settings)};
        // Tested separately, since the last item may have used up the page. On a new page the
        // closing row stands without column heads.
        if (_sheet.y + tableRow(closing, _sheet.font(b(), true), a4Red, Qt::white, true) > bodyBottom()) {
            breakPage();
        }
        tableRow(closing, _sheet.font(b(), true), a4Red, Qt::white, false);
    }

    // The height of the totals block, by painting it nowhere.
    double measureBottom() {
        // Runs the real bottomSection on a sheet that draws nothing, so the measure follows each
        // change of that layout. The separate sheet has its own cursor, leaving _sheet.y where it
        // was, and the page callback can be empty because bottomSection does not break pages.
        ReceiptSheet measuring = _sheet.withoutPainter();
        measuring.y = _sheet.y;
        const double start = measuring.y;
        A4Invoice copy(measuring, _data, _settings, _logo, [] {});
        copy.bottomSection();
        return measuring.y - start;
    }

    void billRow(double x, double width, const QString& label, const QString& amount, bool red) {
        // Label and amount each get half the box less 10 points, the gap kept at the outer edges,
        // and the row is as high as the taller of them plus 8 above and 8 below. The red form,
        // used for the total, is bold in white and has no line under it.
        const QFont font = _sheet.font(b(), red);
        const double height = std::max(_sheet.heightOf(font, width / 2 - 10, label),
                                       _sheet.heightOf(font, width / 2 - 10, amount)) +
                              16;
        const double top = _sheet.y;
        _sheet.fill(QRectF(x, top, width, height), red ? a4Red : QColor(Qt::white));
        _sheet.y = top + 8;
        const QColor text = red ? QColor(Qt::white) : a4Body;
        _sheet.textAt(x + 10, width / 2 - 10, font, label, Qt::AlignLeft, text);
        _sheet.textAt(x + width / 2, width / 2 - 10, font, amount, Qt::AlignRight, text);
        _sheet.y = top + height;
        if (!red) {
            _sheet.hline(x, x + width, _sheet.y, 0.5, a4Rule);
        }
    }

    void bottomSection() {
        // Left column and totals box start at the same top and are painted one after the other.
        // With 540 points of content the left texts get 314, and the box is 216 wide, starting 324
        // from the margin. Nothing here may call breakPage: measureBottom runs it with a callback
        // that does nothing, and paint has already made sure of the room.
        const double top = _sheet.y;
        const double leftWidth = contentWidth() * 3 / 5 - 10;
        const double boxX = pad + contentWidth() * 3 / 5;
        const double boxWidth = contentWidth() * 2 / 5;
        const ReceiptFigures& figures = _data.figures;
        const ReceiptTaxRow taxRow = receiptTaxRowOf(figures, _settings);
        // Left column.
        _sheet.line(pad, leftWidth, _sheet.font(b(), true), QStringLiteral("Amount In Words"), Qt::AlignLeft, a4Red);
        _sheet.y += 4;
        _sheet.line(pad, leftWidth, _sheet.font(b() - 1), ReceiptService::amountInWords(figures.totalAmount),
                    Qt::AlignLeft, a4Body);
        _sheet.y += 20;
        _sheet.barcode(QRectF(pad, _sheet.y, 120, 35), _data.orderNumber, b() - 2);
        // The barcode's 35 points are added by hand, with 20 of space before the company line.
        _sheet.y += 35 + 20;
        _sheet.line(pad, leftWidth, _sheet.font(b(), true),
                    QStringLiteral("For, ") + _settings.companyName.value_or(QStringLiteral("POS")), Qt::AlignLeft,
                    a4Body);
        // Blank room for a signature above the line.
        _sheet.y += 35;
        _sheet.hline(pad, pad + 140, _sheet.y, 0.5, a4Muted);
        _sheet.y += 2;
        _sheet.line(pad, leftWidth, _sheet.font(b() - 1), QStringLiteral("Authorized Signatory"), Qt::AlignLeft, a4Body);
        const double leftBottom = _sheet.y;
        // Totals box.
        _sheet.y = top;
        billRow(boxX, boxWidth, QStringLiteral("Sub Total"), ReceiptService::formatMoney(figures.subtotal, _settings),
                false);
        if (figures.discount.isPositive()) {
            billRow(boxX, boxWidth, QStringLiteral("Discount"),
                    QStringLiteral("-") + ReceiptService::formatMoney(figures.discount, _settings), false);
        }
        if (taxRow.shown) {
            billRow(boxX, boxWidth, taxRow.label, ReceiptService::formatMoney(figures.tax, _settings), false);
        }
        billRow(boxX, boxWidth, QStringLiteral("Total"), ReceiptService::formatMoney(figures.totalAmount, _settings),
                true);
        billRow(boxX, boxWidth, QStringLiteral("Cash Received"),
                ReceiptService::formatMoney(figures.cashReceived, _settings), false);
        billRow(boxX, boxWidth, QStringLiteral("Change"), ReceiptService::formatMoney(figures.change, _settings), false);
        // The frame waits until the rows are done, because the discount and tax rows are optional
        // and its height is known only now.
        if (QPainter* painter = _sheet.painter()) {
            painter->setPen(QPen(a4Rule, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(boxX, top, boxWidth, _sheet.y - top));
        }
        // Goes on below the taller column, so the message across the full width meets neither. It
        // is part of what measureBottom measures, and a long message can therefore send the whole
        // block to a new page.
        _sheet.y = std::max(leftBottom, _sheet.y);
        if (!receiptBlank(_settings.footerMessage)) {
            _sheet.y += 20;
            _sheet.line(pad, contentWidth(), _sheet.font(b(), false, true), *_settings.footerMessage, Qt::AlignHCenter,
                        a4Muted);
        }
    }

    void footer() {
        // Placed from the bottom edge of the page, wherever the body has stopped. The body's
        // cursor is saved and put back, so drawing the footer does not disturb the caller's
        // position.
        const double height = footerHeight();
        const double top = ReceiptService::a4Height - height;
        _sheet.fill(QRectF(0, top, _sheet.width(), height), a4Slate);
        const double saved = _sheet.y;
        _sheet.y = top + 12;
        // Takes up the empty line that footerHeight counts; removing one without the other would
        // shift the maker's line within the band.
        _sheet.line(pad, contentWidth(), _sheet.font(b() - 2), QString(), Qt::AlignHCenter, Qt::white);
        _sheet.y += 2;
        QColor faded(Qt::white);
        faded.setAlphaF(0.54);
        _sheet.line(pad, contentWidth(), _sheet.font(b() - 2), footerLine(), Qt::AlignHCenter, faded);
        _sheet.y = saved;
    }

    ReceiptSheet& _sheet;
    const OrderData& _data;
    const Settings& _settings;
    const QImage& _logo;
    std::function<void()> _newPage;
    int _pages = 1;
};

} // namespace

// --- The service --------------------------------------------------------------------------------

ReceiptService::PageFormat ReceiptService::getPageFormat(const std::optional<QString>& printerType) {
    // Only these two exact names give a roll page that may grow. Any other printer type, and an
    // unset one, gets the fixed A4 size.
    if (printerType == QStringLiteral("58mm Thermal")) {
        return {QSizeF(58 * receiptPointsPerMm, rollHeight), true};
    }
    if (printerType == QStringLiteral("80mm Thermal")) {
        return {QSizeF(80 * receiptPointsPerMm, rollHeight), true};
    }
    return {QSizeF(a4Width, a4Height), false};
}

// A looser test than getPageFormat's: any name containing "Thermal", in this spelling, takes the
// roll layout. That is why pageSize also looks at growsWithContent before it lengthens a page.
bool ReceiptService::usesThermalLayout(const std::optional<QString>& printerType) {
    return printerType && printerType->contains(QLatin1String("Thermal"));
}

// Both layouts and the transfer notes write their amounts through here, so one receipt shows a
// single currency form.
QString ReceiptService::formatMoney(Money amount, const Settings& settings) {
    return MoneyText::of(amount, CurrencyFormat::fromWords(settings.currency, settings.currencyPosition));
}

QString ReceiptService::amountInWords(Money amount) {
    // The number stays in digits and the units are spelled out. With 100 minor units to the unit,
    // 123450 gives "1234 Rupees and 50 Paisa Only", and 123400 leaves the paisa part out.
    const qint64 units = amount.minorUnits();
    const qint64 rupees = units / Money::minorUnitsPerUnit; // toward zero
    const qint64 paisa = (units < 0 ? -units : units) % Money::minorUnitsPerUnit;
    // Division toward zero loses the sign of an amount smaller than one rupee, so it is written by
    // hand: -50 gives "-0 Rupees and 50 Paisa Only", while -150 gets its minus from the -1.
    QString text = (units < 0 && rupees == 0 ? QStringLiteral("-") : QString()) + QString::number(rupees) +
                   QStringLiteral(" Rupees");
    if (paisa != 0) {
        text += QStringLiteral(" and ") + QString::number(paisa) + QStringLiteral(" Paisa");
    }
    return text + QStringLiteral(" Only");
}

QString ReceiptService::formatDate(const QDateTime& date) {
    // The locale is fixed, so the text does not change with the computer's language. The time is
    // turned to local first, and no field is padded: 9:05 is written 9:5.
    return QLocale(QLocale::English).toString(date.toLocalTime(), QStringLiteral("d/M/yyyy H:m"));
}

void ReceiptService::debugSettings(const Settings& settings) {
    // Keeps an unset value apart from an empty one in the log: the first reads "(not set)", the
    // second leaves the label bare.
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QStringLiteral("(not set)")); };
    const auto flag = [](const std::optional<bool>& value) {
        return value ? (*value ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("(not set)");
    };
    const auto check = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    const bool setupComplete = !receiptBlank(settings.companyName) && !receiptBlank(settings.phone) &&
                               !receiptBlank(settings.address) && !receiptBlank(settings.printerType);
    QStringList lines{QStringLiteral("========== SETTINGS DEBUG ==========")};
    // The PIN is logged only as SET or NOT SET, so the log does not hold the PIN itself; a secret
    // added to this list needs the same care. The "Can Show" lines join a print switch with the
    // presence of its value, the test the A4 header makes for phone and address.
    lines << QStringLiteral("Company: ") + text(settings.companyName)
          << QStringLiteral("Tagline: ") + text(settings.tagline)
          << QStringLiteral("Phone: ") + text(settings.phone)
          << QStringLiteral("WhatsApp: ") + text(settings.whatsapp)
          << QStringLiteral("Email: ") + text(settings.email)
          << QStringLiteral("Website: ") + text(settings.website)
          << QStringLiteral("Address: ") + text(settings.address)
          << QStringLiteral("NTN: ") + text(settings.ntn)
          << QStringLiteral("Logo Path: ") + text(settings.logoPath)
          << QStringLiteral("Printer Type: ") + text(settings.printerType)
          << QStringLiteral("Show Logo: ") + flag(settings.showLogo)
          << QStringLiteral("Show Address: ") + flag(settings.showAddress)
          << QStringLiteral("Show Phone: ") + flag(settings.showPhone)
          << QStringLiteral("Show Tax Breakdown: ") + flag(settings.showTaxBreakdown)
          << QStringLiteral("Footer: ") + text(settings.footerMessage)
          << QStringLiteral("Currency: ") + text(settings.currency)
          << QStringLiteral("Currency Position: ") + text(settings.currencyPosition)
          << QStringLiteral("Tax Percent: ") +
                 (settings.taxPercent ? QString::number(*settings.taxPercent) : QStringLiteral("(not set)"))
          << QStringLiteral("Enable Tax: ") + flag(settings.enableTax)
          << QStringLiteral("Rounding: ") + text(settings.rounding)
          << QStringLiteral("POS PIN: ") +
                 (receiptBlank(settings.posPin) ? QStringLiteral("NOT SET") : QStringLiteral("SET"))
          << QStringLiteral("Setup Complete: ") + check(setupComplete)
          << QStringLiteral("Can Show Logo: ") +
                 check(settings.printsLogo() && !receiptBlank(settings.logoPath))
          << QStringLiteral("Can Show Phone: ") +
                 check(settings.printsPhone() && !receiptBlank(settings.phone))
          << QStringLiteral("Can Show Address: ") +
                 check(settings.printsAddress() && !receiptBlank(settings.address))
          << QStringLiteral("Tax System Ready: ") + check(settings.currency && settings.currencyPosition &&
                                                          settings.taxPercent.value_or(0) > 0 &&
                                                          settings.enableTax.value_or(false))
          << QStringLiteral("====================================");
    qDebug().noquote() << lines.join(QLatin1Char('\n'));
}

namespace {

// The receipt of one sale: the roll or the A4 layout, painted alike onto the PDF writer and the
// printer.
class ReceiptDocument : public PagedDocument {
public:
    // The last two initialisers read the member _settings, because the parameter has been moved
    // from by then. This works while _settings is declared before _thermal and _format, since
    // members are initialised in the order of their declaration.
    ReceiptDocument(OrderData data, Settings settings, QImage logo)
        : _data(std::move(data))
        , _settings(std::move(settings))
        , _logo(std::move(logo))
        , _thermal(ReceiptService::usesThermalLayout(_settings.printerType))
        , _format(ReceiptService::getPageFormat(_settings.printerType)) {}

    QString title() const override { return QStringLiteral("Receipt ") + _data.orderNumber; }

    QSizeF pageSize(QPaintDevice& device) const override {
        QSizeF page = _format.size;
        if (_thermal && _format.growsWithContent) {
            // The roll is as long as its content, never shorter than the paper's usual length.
            ReceiptSheet measuring(&device, nullptr, page.width());
            // A painting run without a painter, on the device and width that paint will use,
            // because text wraps by both. Content ending at 900.3 asks for 901 points: rounding up
            // keeps the last fraction on the paper.
            paintThermal(measuring, _data, _settings, _logo);
            page.setHeight(std::max(page.height(), std::ceil(measuring.y)));
        }
        return page;
    }

    void paint(QPainter& painter, QPagedPaintDevice& device) const override {
        // The width has to be the one pageSize measured with, or lines would wrap differently and
        // the roll's length would not match.
        ReceiptSheet sheet(&device, &painter, _format.size.width());
        if (_thermal) {
            paintThermal(sheet, _data, _settings, _logo);
        } else {
            // Only the A4 layout asks for new pages; the roll is painted as one long page. The
            // callback holds the device by reference, which is fine because the invoice does not
            // outlive this call.
            A4Invoice invoice(sheet, _data, _settings, _logo, [&device] { device.newPage(); });
            invoice.paint();
        }
    }

private:
    OrderData _data;
    Settings _settings;
    QImage _logo;
    bool _thermal;
    ReceiptService::PageFormat _format;
};

} // namespace

std::shared_ptr<const PagedDocument> ReceiptService::receiptDocument(const OrderData& data,
                                                                     const Settings& settings,
                                                                     const std::optional<QByteArray>& logo) {
    // Stays a null image when there is no logo or its bytes cannot be decoded. The roll then
    // leaves the disc out, and the A4 header shows a letter instead.
    QImage picture;
    if (logo) {
        picture.loadFromData(*logo);
    }
    return std::make_shared<ReceiptDocument>(data, settings, std::move(picture));
}

QByteArray ReceiptService::renderPdf(const OrderData& data, const Settings& settings,
                                     const std::optional<QByteArray>& logo) {
    // For a caller that already holds the logo's bytes: nothing is awaited, and the settings are
    // not logged.
    return receiptDocument(data, settings, logo)->toPdf();
}

// Order and settings are taken by value because the coroutine may be suspended while the logo is
// fetched, and references to the caller's objects could be dangling when it resumes.
QCoro::Task<std::shared_ptr<const PagedDocument>> ReceiptService::buildReceipt(OrderData data,
                                                                               Settings settings) {
    debugSettings(settings);
    std::optional<QByteArray> logo;
    // With the logo switched off or no path set, nothing is fetched, and the receipt is built
    // without waiting.
    if (settings.printsLogo() && settings.logoPath && !settings.logoPath->isEmpty()) {
        logo = co_await LogoValidator::getValidImage(settings.logoPath);
    }
    co_return receiptDocument(data, settings, logo);
}

QCoro::Task<QByteArray> ReceiptService::generateReceiptPdf(OrderData data, Settings settings) {
    const std::shared_ptr<const PagedDocument> document =
        co_await buildReceipt(std::move(data), std::move(settings));
    co_return document->toPdf();
}

namespace {

// A static inside a function is made on first use, so it does not depend on the order in which
// other globals are set up. The reference lets setDownloadsFolder replace what downloadsFolder
// reads.
std::optional<QString>& receiptDownloadsOverride() {
    static std::optional<QString> folder;
    return folder;
}

} // namespace

void ReceiptService::setDownloadsFolder(std::optional<QString> folder) {
    // Passing no folder removes the override, and downloadsFolder goes back to the system's own.
    receiptDownloadsOverride() = std::move(folder);
}

QString ReceiptService::downloadsFolder() {
    // The override wins; then, on Windows, the Downloads folder of the user's profile; last, Qt's
    // own answer. That one may be empty, which downloadReceipt treats as an error.
    if (receiptDownloadsOverride()) {
        return *receiptDownloadsOverride();
    }
#ifdef Q_OS_WIN
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty()) {
        return QDir(profile).filePath(QStringLiteral("Downloads"));
    }
#endif
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

// Replaces characters that Windows does not allow in a file name, the two path separators among
// them, and puts the time before the extension so that receipts saved at different moments get
// different names: "Receipt 12/7.pdf" at 1000 becomes "Receipt 12_7_1000.pdf".
QString ReceiptService::cleanFileName(const QString& fileName, qint64 milliseconds) {
    QString name = fileName;
    for (const QChar unsafe : QStringLiteral("\\/:*?\"<>|")) {
        name.replace(unsafe, QLatin1Char('_'));
    }
    if (name.endsWith(QLatin1String(".pdf"))) {
        name.remove(QLatin1String(".pdf"));
    }
    return name + QLatin1Char('_') + QString::number(milliseconds) + QStringLiteral(".pdf");
}

std::optional<QString> ReceiptService::downloadReceipt(const QString& fileName, const QByteArray& pdf) {
    // Failures in here are raised as errors, so that a single catch logs the reason; the caller
    // sees only an empty answer.
    try {
        const QString folder = downloadsFolder();
        if (folder.isEmpty()) {
            throw AppError(QStringLiteral("There is no Downloads folder"));
        }
        if (!QDir().mkpath(folder)) {
            throw AppError(QStringLiteral("The Downloads folder cannot be created: ") + folder);
        }
        // The cleaned name holds no separator, so the file stays inside the folder.
        const QString path = QDir(folder).filePath(cleanFileName(fileName, QDateTime::currentMSecsSinceEpoch()));
        QSaveFile file(path);
        // QSaveFile writes beside the target and puts the file under its final name on commit. The
        // tests run in order, so commit is reached only after the whole PDF was written, and a
        // failed write leaves no partial receipt under that name.
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
            throw AppError(file.errorString());
        }
        qInfo().noquote() << "PDF Saved to: " + path;
        return path;
    } catch (const std::exception& error) {
        qWarning().noquote() << "Error saving PDF: " + AppError::messageOf(error);
    }
    return std::nullopt;
}

QCoro::Task<DocumentPrinter::Outcome>
ReceiptService::printReceipt(std::shared_ptr<const PagedDocument> document) {
    const DocumentPrinter::Outcome outcome =
        co_await DocumentPrinter::printWithInstalled(std::move(document));
    co_return outcome;
}
