#pragma once

#include <QList>

// A ledger on the private server whose class 6 takes as long as the row
// of TUNING says (75,000,000 loops: about fifteen seconds), so that there
// is a statement to wait for, cancel or kill the server under.
namespace SlowLedger {

inline const char Schema[] =
    "CREATE TABLE TUNING (LOOPS INTEGER);\n"
    "INSERT INTO TUNING VALUES (0);\n"
    "SET TERM ^;\n"
    "CREATE FUNCTION SLOW(A NUMERIC(15,2)) RETURNS NUMERIC(15,2) AS\n"
    "DECLARE I INTEGER = 0; DECLARE N INTEGER;\n"
    "BEGIN SELECT LOOPS FROM TUNING INTO N; WHILE (I < N) DO I = I + 1; RETURN A; END^\n"
    "SET TERM ;^\n"
    "CREATE TABLE ACC_MAST (ACC_DATE VARCHAR(10), ACC_NO VARCHAR(8), AMT NUMERIC(15,2),"
    " R_AMOUNT COMPUTED BY (CASE WHEN ACC_NO STARTING WITH '6' THEN SLOW(AMT) ELSE AMT END));\n";

inline const char Rows[] = "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/01', '4101', 10);"
                           "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/02', '5101', 4);"
                           "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/03', '6101', 6);"
                           "INSERT INTO ACC_MAST (ACC_DATE, ACC_NO, AMT) VALUES ('2024/03/04', '8101', 2.5);";

// The five class sums of Rows for 2024/03.
inline const QList<double> Amounts = {10, 4, 6, 0, 2.5};

} // namespace SlowLedger
