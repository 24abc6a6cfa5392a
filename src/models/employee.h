#pragma once

#include "core/values/value_source.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <utility>

// An employee of the shop (one row of "employees"). Employees live here; the server only receives
// copies of them.
struct Employee {
    std::optional<qint64> id;
    std::optional<qint64> serverId;
    QString firstName;
    QString lastName;
    QString email; // empty when the employee has none
    QString contactNumber;
    QString empCode;
    std::optional<QDateTime> dateOfBirth;
    std::optional<QString> gender;
    std::optional<QString> nationality;
    std::optional<QDateTime> joiningDate;
    std::optional<QString> shift;
    std::optional<QString> department;
    std::optional<QString> designation;
    std::optional<QString> bloodGroup;
    std::optional<QString> about;
    std::optional<QString> address;
    std::optional<QString> country;
    std::optional<QString> state;
    std::optional<QString> city;
    std::optional<QString> zipcode;
    std::optional<QString> emergencyContact1;
    std::optional<QString> emergencyRelation1;
    std::optional<QString> emergencyName1;
    std::optional<QString> emergencyContact2;
    std::optional<QString> emergencyRelation2;
    std::optional<QString> emergencyName2;
    std::optional<QString> bankName;
    std::optional<QString> accountNumber;
    std::optional<QString> ifsc;
    std::optional<QString> branch;
    std::optional<QString> profileImagePath;
    bool status = true;
    QDateTime createdOn = QDateTime::currentDateTime();
    int isSynced = 0;

    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }

    static Employee fromMap(const QVariantMap& map);
    // The same reading from a row cursor, without a map per row.
    static Employee fromSource(const ValueSource& source);
    QVariantMap toMap() const;

    // The fields a copy may change; a field left empty keeps its value, so a copy never clears one.
    struct Changes {
        std::optional<qint64> serverId;
        std::optional<QString> firstName, lastName, email, contactNumber, empCode;
        std::optional<QDateTime> dateOfBirth, joiningDate;
        std::optional<QString> gender, nationality, shift, department, designation, bloodGroup, about,
            address, country, state, city, zipcode, emergencyContact1, emergencyRelation1, emergencyName1,
            emergencyContact2, emergencyRelation2, emergencyName2, bankName, accountNumber, ifsc, branch,
            profileImagePath;
        std::optional<bool> status;
    };
    // Keeps id and createdOn; the copy is always unsynced.
    Employee copyWith(const Changes& changes) const;

    // The thirty entries of the server form, in order; an entry without a value (an invalid
    // QVariant) is left out of the form.
    QList<std::pair<QString, QVariant>> serverForm() const;
};

// Lists of employees grow by moving their bytes, as Qt's own value types do.
Q_DECLARE_TYPEINFO(Employee, Q_RELOCATABLE_TYPE);
