/*
 * Converts an Employee between its struct and the shapes it travels in: a map of columns, a row
 * source and the ordered entries of the server form. All reading ends in fromSource, which fromMap
 * reaches by wrapping its map. fromSource and toMap walk the same optionalTexts table, so they
 * cover the same optional columns, while copyWith and serverForm spell their fields out by hand. A
 * new optional text therefore needs an entry in the table and a separate line in each of those
 * two. Edits go through copyWith, which leaves the original untouched.
 */
#include "models/employee.h"

#include "core/values/iso_date_time.h"
#include "core/values/value_reader.h"
#include "models/row_values.h"

namespace {
using OptionalText = std::optional<QString> Employee::*;

// The optional texts, in column order, with their column names. The names are literals, so that a
// row cursor finds their columns once per query rather than once per row.
const QList<std::pair<QString, OptionalText>>& optionalTexts() {
    // Built on the first call and shared by reference afterwards. Each pair ties a column name to
    // a pointer to member, so that a loop can reach the field as employee.*member. All the members
    // have the same type, so the compiler does not notice a name paired with the wrong one.
    static const QList<std::pair<QString, OptionalText>> fields{
        {QStringLiteral("gender"), &Employee::gender},
        {QStringLiteral("nationality"), &Employee::nationality},
        {QStringLiteral("shift"), &Employee::shift},
        {QStringLiteral("department"), &Employee::department},
        {QStringLiteral("designation"), &Employee::designation},
        {QStringLiteral("bloodGroup"), &Employee::bloodGroup},
        {QStringLiteral("about"), &Employee::about},
        {QStringLiteral("address"), &Employee::address},
        {QStringLiteral("country"), &Employee::country},
        {QStringLiteral("state"), &Employee::state},
        {QStringLiteral("city"), &Employee::city},
        {QStringLiteral("zipcode"), &Employee::zipcode},
        {QStringLiteral("emergencyContact1"), &Employee::emergencyContact1},
        {QStringLiteral("emergencyRelation1"), &Employee::emergencyRelation1},
        {QStringLiteral("emergencyName1"), &Employee::emergencyName1},
        {QStringLiteral("emergencyContact2"), &Employee::emergencyContact2},
        {QStringLiteral("emergencyRelation2"), &Employee::emergencyRelation2},
        {QStringLiteral("emergencyName2"), &Employee::emergencyName2},
        {QStringLiteral("bankName"), &Employee::bankName},
        {QStringLiteral("accountNumber"), &Employee::accountNumber},
        {QStringLiteral("ifsc"), &Employee::ifsc},
        {QStringLiteral("branch"), &Employee::branch},
        {QStringLiteral("profileImagePath"), &Employee::profileImagePath}};
    return fields;
}

// The field name is used twice: to find the value in the source and to tell the reader which field
// it is handling.
QString textOf(const ValueSource& source, const QString& field) {
    return ValueReader::text(source.value(field), field);
}

// A date that does not parse reads as none rather than failing the row.
std::optional<QDateTime> looseDate(const QVariant& value) {
    // Absence is settled before the parse, because toString would turn a null value into an empty
    // text and hand that to the parser.
    if (ValueReader::isAbsent(value)) {
        return std::nullopt;
    }
    return IsoDateTime::parse(value.toString());
}

// No date becomes an invalid QVariant, which toMap stores as a null column and serverForm uses to
// mark an entry as having no value.
QVariant dateOrNull(const std::optional<QDateTime>& date) {
    return date ? QVariant(IsoDateTime::format(*date)) : QVariant();
}

// For fields that always hold a value. The test is whether a value was given, not what it is: an
// empty text or a false status that was given still replaces the old one.
template <typename T> void keepOrReplace(T& field, const std::optional<T>& given) {
    if (given) {
        field = *given;
    }
}
// For fields that may be empty themselves. Overload resolution picks this one because the other
// would need T to be both the optional and its content. An empty change leaves the field as it
// was, so "none" cannot be assigned this way.
template <typename T> void keepOrReplace(std::optional<T>& field, const std::optional<T>& given) {
    if (given) {
        field = given;
    }
}
} // namespace

Employee Employee::fromMap(const QVariantMap& map) {
    return fromSource(MapValueSource(map));
}

// Works for any ValueSource, so a map and a row cursor give the same record. The strict readers
// may refuse a value, while a date that cannot be read only leaves its field empty.
Employee Employee::fromSource(const ValueSource& source) {
    // A copy of a blank record: a new one would read the clock for a creation time the row replaces.
    static const Employee blank;
    // The blank's createdOn is the time of the first call, so the assignment to createdOn further
    // down must stay: without it every row would carry that same moment.
    Employee employee = blank;
    employee.id = ValueReader::strictInt(source.value(QStringLiteral("id")), QStringLiteral("id"));
    employee.serverId =
        ValueReader::strictInt(source.value(QStringLiteral("serverId")), QStringLiteral("serverId"));
    employee.firstName = textOf(source, QStringLiteral("firstName"));
    employee.lastName = textOf(source, QStringLiteral("lastName"));
    employee.email = textOf(source, QStringLiteral("email"));
    employee.contactNumber = textOf(source, QStringLiteral("contactNumber"));
    employee.empCode = textOf(source, QStringLiteral("empCode"));
    employee.dateOfBirth = looseDate(source.value(QStringLiteral("dateOfBirth")));
    employee.joiningDate = looseDate(source.value(QStringLiteral("joiningDate")));
    // Fills the 23 optional texts from the table. The member pointer selects the field, so for
    // "city" this line assigns employee.city.
    for (const auto& [field, member] : optionalTexts()) {
        employee.*member = ValueReader::optionalText(source.value(field), field);
    }
    employee.status = ValueReader::flag(source.value(QStringLiteral("status")));
    employee.createdOn =
        ValueReader::dateTimeOrNow(source.value(QStringLiteral("createdOn")), QStringLiteral("createdOn"));
    // A row without a sync mark counts as unsynced (0). The reader yields a 64-bit number, hence
    // the cast to the int field.
    employee.isSynced = static_cast<int>(
        ValueReader::strictInt(source.value(QStringLiteral("isSynced")), QStringLiteral("isSynced"))
            .value_or(0));
    return employee;
}

// Writes 35 columns: twelve listed here and 23 from the optionalTexts table. The keys are the ones
// fromSource looks up, so a renamed key has to change in both places.
QVariantMap Employee::toMap() const {
    QVariantMap map{{QStringLiteral("id"), RowValues::orNull(id)},
                    {QStringLiteral("serverId"), RowValues::orNull(serverId)},
                    {QStringLiteral("firstName"), firstName},
                    {QStringLiteral("lastName"), lastName},
                    // Each e-mail and code names one employee: one that is missing is none, never
                    // the empty text, so that any number of employees may lack it.
                    {QStringLiteral("email"), RowValues::textOrNull(email)},
                    {QStringLiteral("contactNumber"), contactNumber},
                    {QStringLiteral("empCode"), RowValues::textOrNull(empCode)},
                    {QStringLiteral("dateOfBirth"), dateOrNull(dateOfBirth)},
                    {QStringLiteral("joiningDate"), dateOrNull(joiningDate)},
                    {QStringLiteral("status"), status ? 1 : 0},
                    {QStringLiteral("createdOn"), IsoDateTime::format(createdOn)},
                    {QStringLiteral("isSynced"), isSynced}};
    // A text that was never set goes in as a null under its own key, so the map has the same keys
    // for every employee.
    for (const auto& [field, member] : optionalTexts()) {
        map.insert(field, RowValues::orNull(this->*member));
    }
    return map;
}

// Starts from a full copy and overwrites the fields that hold a value in changes. With only city
// set to "Pune", the result differs from this employee in city and, if it was 1, in isSynced.
// Fields that Changes does not offer, such as id, come over with the initial copy.
Employee Employee::copyWith(const Changes& changes) const {
    Employee copy = *this;
    keepOrReplace(copy.serverId, changes.serverId);
    keepOrReplace(copy.firstName, changes.firstName);
    keepOrReplace(copy.lastName, changes.lastName);
    keepOrReplace(copy.email, changes.email);
    keepOrReplace(copy.contactNumber, changes.contactNumber);
    keepOrReplace(copy.empCode, changes.empCode);
    keepOrReplace(copy.dateOfBirth, changes.dateOfBirth);
    keepOrReplace(copy.joiningDate, changes.joiningDate);
    keepOrReplace(copy.gender, changes.gender);
    keepOrReplace(copy.nationality, changes.nationality);
    keepOrReplace(copy.shift, changes.shift);
    keepOrReplace(copy.department, changes.department);
    keepOrReplace(copy.designation, changes.designation);
    keepOrReplace(copy.bloodGroup, changes.bloodGroup);
    keepOrReplace(copy.about, changes.about);
    keepOrReplace(copy.address, changes.address);
    keepOrReplace(copy.country, changes.country);
    keepOrReplace(copy.state, changes.state);
    keepOrReplace(copy.city, changes.city);
    keepOrReplace(copy.zipcode, changes.zipcode);
    keepOrReplace(copy.emergencyContact1, changes.emergencyContact1);
    keepOrReplace(copy.emergencyRelation1, changes.emergencyRelation1);
    keepOrReplace(copy.emergencyName1, changes.emergencyName1);
    keepOrReplace(copy.emergencyContact2, changes.emergencyContact2);
    keepOrReplace(copy.emergencyRelation2, changes.emergencyRelation2);
    keepOrReplace(copy.emergencyName2, changes.emergencyName2);
    keepOrReplace(copy.bankName, changes.bankName);
    keepOrReplace(copy.accountNumber, changes.accountNumber);
    keepOrReplace(copy.ifsc, changes.ifsc);
    keepOrReplace(copy.branch, changes.branch);
    keepOrReplace(copy.profileImagePath, changes.profileImagePath);
    keepOrReplace(copy.status, changes.status);
    // Done whatever the changes hold: even a copy that only records a serverId comes out unsynced,
    // so a caller that wants it marked as synced has to set isSynced on the result.
    copy.isSynced = 0;
    return copy;
}

// Lists the entries as pairs rather than in a map, because a QVariantMap would sort them by key
// and lose the order of the form. The local bookkeeping (id, serverId, createdOn, isSynced) and
// profileImagePath are not among them.
QList<std::pair<QString, QVariant>> Employee::serverForm() const {
    const auto text = [](const std::optional<QString>& value) {
        return RowValues::orNull(value);
    };
    const auto date = [](const std::optional<QDateTime>& value) {
        return dateOrNull(value);
    };
    // The plain texts go in as they are, so an empty email is still an entry with a value here,
    // whereas toMap turns it into a null. The status is the text "1" or "0", not the number toMap
    // writes.
    return {{QStringLiteral("firstName"), firstName},
            {QStringLiteral("lastName"), lastName},
            {QStringLiteral("email"), email},
            {QStringLiteral("contactNumber"), contactNumber},
            {QStringLiteral("empCode"), empCode},
            {QStringLiteral("dateOfBirth"), date(dateOfBirth)},
            {QStringLiteral("gender"), text(gender)},
            {QStringLiteral("nationality"), text(nationality)},
            {QStringLiteral("joiningDate"), date(joiningDate)},
            {QStringLiteral("shift"), text(shift)},
            {QStringLiteral("department"), text(department)},
            {QStringLiteral("designation"), text(designation)},
            {QStringLiteral("bloodGroup"), text(bloodGroup)},
            {QStringLiteral("about"), text(about)},
            {QStringLiteral("address"), text(address)},
            {QStringLiteral("country"), text(country)},
            {QStringLiteral("state"), text(state)},
            {QStringLiteral("city"), text(city)},
            {QStringLiteral("zipcode"), text(zipcode)},
            {QStringLiteral("emergencyContact1"), text(emergencyContact1)},
            {QStringLiteral("emergencyRelation1"), text(emergencyRelation1)},
            {QStringLiteral("emergencyName1"), text(emergencyName1)},
            {QStringLiteral("emergencyContact2"), text(emergencyContact2)},
            {QStringLiteral("emergencyRelation2"), text(emergencyRelation2)},
            {QStringLiteral("emergencyName2"), text(emergencyName2)},
            {QStringLiteral("bankName"), text(bankName)},
            {QStringLiteral("accountNumber"), text(accountNumber)},
            {QStringLiteral("ifsc"), text(ifsc)},
            {QStringLiteral("branch"), text(branch)},
            {QStringLiteral("status"), status ? QStringLiteral("1") : QStringLiteral("0")}};
}
