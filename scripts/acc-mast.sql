/* The host's accounting table as the sample and the benchmark ledgers
   have it; the window reads ACC_DATE, ACC_NO and R_AMOUNT. */
CREATE TABLE ACC_MAST (
  ACC_SEQ   INTEGER NOT NULL PRIMARY KEY,
  ACC_DATE  VARCHAR(10) NOT NULL,
  ACC_NO    VARCHAR(8) NOT NULL,
  ACC_MEMO  VARCHAR(40),
  R_AMOUNT  NUMERIC(15,2)
);
