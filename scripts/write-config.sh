#!/usr/bin/env bash
# Writes dbxconnections.ini and dbxdrivers.ini into FOLDER with the entry
# Quandor pointing at DATABASE. Usage: write-config.sh FOLDER DATABASE [USER [PASSWORD]]
set -euo pipefail
folder=$1 database=$2 user=${3:-sysdba} password=${4:-}
mkdir -p "$folder"
cat > "$folder/dbxconnections.ini" <<INI
; Connections of the database layer; Velmora uses the entry Quandor.
[Quandor]
DriverName=Interbase
Database=$database
RoleName=RoleName
User_Name=$user
Password=$password
ServerCharSet=
SQLDialect=3
BlobSize=200
CommitRetain=False
WaitOnLocks=True
ErrorResourceFile=
LocaleCode=0000
Interbase TransIsolation=ReadCommited
Trim Char=False
INI
cat > "$folder/dbxdrivers.ini" <<INI
[Installed Drivers]
Interbase=1

[Interbase]
GetDriverFunc=getSQLDriverINTERBASE
LibraryName=dbexpint.dll
VendorLib=gds32.dll
INI
chmod 600 "$folder/dbxconnections.ini"
