#include "monthlysum.h"

#include <QRegularExpression>
#include <QStringList>

namespace MonthlySum {

namespace {

// Every row that the comparison accepts starts with the period without
// its trailing blanks.
QString prefixOf(const QString &period)
{
    QString prefix = period;
    while (prefix.endsWith(QLatin1Char(' ')))
        prefix.chop(1);
    return prefix;
}

} // namespace

QVector<QVariant> params(const QString &period, const QString &code)
{
    return {prefixOf(period), period, code};
}

Form formFor(const QString &version)
{
    // "Firebird 2.5" ends Firebird's strings; InterBase has no such word,
    // and its own version numbers (6.5, 10.0...) mean nothing here.
    static const QRegularExpression firebird(QStringLiteral("Firebird (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = firebird.match(version);
    if (!match.hasMatch())
        return Form::Select;
    const int major = match.captured(1).toInt();
    const int minor = match.captured(2).toInt();
    return major > 2 || (major == 2 && minor >= 5) ? Form::ExecuteBlock : Form::Select;
}

QString sumsSql(Form form, int codes)
{
    QStringList sums;
    if (form == Form::Select) {
        for (int i = 0; i < codes; ++i)
            sums << QStringLiteral("CAST(SUM(CASE WHEN ACC_NO STARTING WITH ? AND SUBSTRING(ACC_NO FROM 1 FOR 1) = ?"
                                   " THEN R_AMOUNT END) AS VARCHAR(64))");
        return QStringLiteral(
                   "SELECT %1 FROM ACC_MAST WHERE ACC_DATE STARTING WITH ? AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = ?")
            .arg(sums.join(QStringLiteral(", ")));
    }

    // As in Sql: a code or a period that the column's character set
    // cannot hold matches nothing, any other error ends the statement. A
    // code that cannot be compared becomes NULL, which matches no row.
    // Each code, like the period, has a STARTING WITH filter of its own
    // before the exact comparison: it turns most rows away for much less
    // than the comparison costs, and drops none that it accepts.
    QStringList inputs{QStringLiteral("PREFIX VARCHAR(64) CHARACTER SET UTF8 = ?"),
                       QStringLiteral("PERIOD VARCHAR(64) CHARACTER SET UTF8 = ?")};
    QStringList outputs;
    QStringList targets;
    QString checks;
    for (int i = 1; i <= codes; ++i) {
        inputs << QStringLiteral("CODE_PREFIX%1 VARCHAR(64) CHARACTER SET UTF8 = ?").arg(i)
               << QStringLiteral("CODE%1 VARCHAR(64) CHARACTER SET UTF8 = ?").arg(i);
        outputs << QStringLiteral("AMOUNT%1 VARCHAR(64)").arg(i);
        targets << QStringLiteral(":AMOUNT%1").arg(i);
        sums << QStringLiteral("SUM(CASE WHEN ACC_NO STARTING WITH :CODE_PREFIX%1"
                               " AND SUBSTRING(ACC_NO FROM 1 FOR 1) = :CODE%1 THEN R_AMOUNT END)")
                    .arg(i);
        checks += QStringLiteral("  BEGIN CODE_VALUE = CODE%1; WHEN GDSCODE arith_except, GDSCODE convert_error DO"
                                 " BEGIN CODE%1 = NULL; CODE_PREFIX%1 = NULL; END END\n")
                      .arg(i);
    }
    return QStringLiteral("EXECUTE BLOCK (%1)\n"
                          " RETURNS (%2) AS\n"
                          " DECLARE DATE_VALUE TYPE OF COLUMN ACC_MAST.ACC_DATE;\n"
                          " DECLARE CODE_VALUE TYPE OF COLUMN ACC_MAST.ACC_NO;\n"
                          " DECLARE COMPARABLE SMALLINT = 1;\n"
                          " BEGIN\n"
                          "  BEGIN DATE_VALUE = PERIOD;"
                          " WHEN GDSCODE arith_except, GDSCODE convert_error DO COMPARABLE = 0; END\n"
                          "%3"
                          "  IF (COMPARABLE = 1) THEN\n"
                          "   SELECT %4 FROM ACC_MAST\n"
                          "    WHERE ACC_DATE STARTING WITH :PREFIX AND SUBSTRING(ACC_DATE FROM 1 FOR 7) = :PERIOD\n"
                          "    INTO %5;\n"
                          "  SUSPEND;\n"
                          " END")
        .arg(inputs.join(QStringLiteral(", ")), outputs.join(QStringLiteral(", ")), checks,
             sums.join(QStringLiteral(",\n    ")), targets.join(QStringLiteral(", ")));
}

QVector<QString> sumsParams(Form form, const QString &period, const QVector<QString> &codes)
{
    QVector<QString> classes;
    for (const QString &code : codes)
        classes << (code.isNull() ? QString() : prefixOf(code)) << code;
    const QVector<QString> month{prefixOf(period), period};
    return form == Form::Select ? classes + month : month + classes;
}

} // namespace MonthlySum
