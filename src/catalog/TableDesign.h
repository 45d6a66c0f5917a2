#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vek {

class SqlDialect;
class TDModule;

// One field of a table being designed.
struct DesignField {
    enum class Kind { Text, Integer, Number, Currency, Date, DateTime, YesNo, Memo, Picture, Attachment };

    QString name;
    Kind kind = Kind::Text;
    int length = 50;    // text
    int precision = 18; // number
    int scale = 2;      // number
    bool required = false;
    QString defaultValue; // as typed; empty: none

    // An attachment keeps the file's extension beside it, in name + "kzm".
    QString companionName() const { return kind == Kind::Attachment ? name + QStringLiteral("kzm") : QString(); }
};

// A new table's design, turned into statements for either engine. Names are checked
// here and quoted by the dialect; defaults are parsed by the field's kind and written as
// literals of that kind (a DDL statement takes no bound values).
class TableDesign {
public:
    static constexpr int kMaxTextLength = 4000;
    static constexpr int kMaxNameBytes = 63;

    QString table;
    QList<DesignField> fields;
    QString identityName = QStringLiteral("ID"); // empty: no identity key

    static const QList<DesignField::Kind> &kinds();
    static QString kindName(DesignField::Kind kind);

    // A name the system will create: letters (Chinese included), digits and "_", not
    // starting with a digit, at most kMaxNameBytes in UTF-8, and one the dialect can quote.
    static bool isAcceptableName(const QString &name, const SqlDialect &d);

    // What is wrong with the design for this database, or nothing.
    std::optional<QString> check(TDModule &db) const;
    // What is wrong with adding field to the existing table, or nothing.
    static std::optional<QString> checkNewField(TDModule &db, const QString &table, const DesignField &field);

    static QString columnType(const DesignField &f, const SqlDialect &d);
    // The column definitions of a field (two for an attachment). Throws DbError for a
    // default that does not fit the kind.
    static QStringList columnDefinitions(const DesignField &f, const SqlDialect &d);
    QString createStatement(const SqlDialect &d) const;

    // Checks and creates the table in one transaction; the message of a refusal or the
    // engine's failure is returned, nothing on success.
    std::optional<QString> create(TDModule &db) const;
    static std::optional<QString> addField(TDModule &db, const QString &table, const DesignField &field);

private:
    static std::optional<QString> checkField(const DesignField &f, const SqlDialect &d);
    static QString defaultLiteral(const DesignField &f, const SqlDialect &d, bool *ok);
};

} // namespace vek
