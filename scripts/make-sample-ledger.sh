#!/usr/bin/env bash
# Creates an embedded Firebird database with a believable two years of
# ACC_MAST entries in all five account classes.
# Usage: make-sample-ledger.sh DATABASE_FILE
# FIREBIRD_LOCK must name the lock folder that every later user of the file
# uses too (run.sh sees to that).
set -euo pipefail
db=$(realpath -m "$1")
mkdir -p "$(dirname "$db")"
rm -f "$db"

sql=$(mktemp)
trap 'rm -f "$sql"' EXIT
{
  echo "CREATE DATABASE '$db' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;"
  cat "$(dirname "$0")/acc-mast.sql"
  echo "CREATE INDEX ACC_MAST_DATE ON ACC_MAST (ACC_DATE);"
  # Monthly entries per class with seasonal revenue; deterministic.
  awk 'BEGIN {
    srand(20250101); seq = 0
    split("4101 銷貨收入|4102 勞務收入|4103 租金收入", rev, "|")
    split("5101 銷貨成本|5102 勞務成本", cost, "|")
    split("6101 薪資支出|6102 租金支出|6103 文具用品|6104 旅費|6105 運費|6106 郵電費|6107 水電瓦斯費|6108 保險費|6109 交際費|6110 折舊", opx, "|")
    split("7101 利息收入|7102 兌換利益|7103 處分資產利益", nin, "|")
    split("8101 利息費用|8102 兌換損失|8103 處分資產損失", nex, "|")
    season[1]=0.85; season[2]=0.70; season[3]=0.95; season[4]=1.00; season[5]=1.05; season[6]=1.10
    season[7]=1.00; season[8]=0.95; season[9]=1.05; season[10]=1.15; season[11]=1.25; season[12]=1.40
    for (y = 2025; y <= 2026; y++) for (m = 1; m <= 12; m++) {
      base = 1200000 * season[m] * (y == 2026 ? 1.08 : 1.0)
      entries(rev, 3, base, 14, 0)
      entries(cost, 2, base * 0.62, 8, 0)
      entries(opx, 10, base * 0.21, 12, 0)
      entries(nin, 3, base * 0.015, 2, 0)
      entries(nex, 3, base * 0.009, 2, 0)
      # A refund now and then: negative revenue lines exist in real ledgers.
      if (m % 5 == 0) line(y, m, 28, "4101", "銷貨退回", -base * 0.02)
    }
  }
  function entries(list, n, total, count, unused,   i, k, a, parts) {
    for (i = 1; i <= count; i++) {
      k = 1 + int(rand() * n); split(list[k], parts, " ")
      a = total / count * (0.6 + rand() * 0.8)
      line(y, m, 1 + int(rand() * 28), parts[1], parts[2], a)
    }
  }
  function line(y, m, d, no, memo, amount) {
    seq++
    printf "INSERT INTO ACC_MAST VALUES (%d, '\''%04d/%02d/%02d'\'', '\''%s'\'', '\''%s'\'', %.2f);\n", seq, y, m, d, no, memo, amount
  }'
  echo "COMMIT;"
} > "$sql"
isql-fb -q -b -ch UTF8 -i "$sql"
echo "Sample ledger: $db"
