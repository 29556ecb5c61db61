/*
 * Holds the constant snippet table and hands it out as a span in table order. The list control
 * copies the rows and sorts them by insert text with a stable sort. Rows that share an insert
 * text, such as the CASE forms, therefore stay adjacent in table order and keep their separate
 * shown texts.
 */
#include "app/workspace/SqlTemplates.h"

namespace {

// Some insert texts occur twice with different shown texts (the forms of
// CASE); both rows are offered.
constexpr SQLTEMPLATE kTemplates[] = {
    {"BEGIN TRAN", "BEGIN TRAN "},  // 0
    {"BEGIN TRAN SECTION", "BEGIN TRAN SECTION "},  // 1
    {"COMMIT TRAN", "COMMIT TRAN"},  // 2
    {"COMMIT TRAN ", "COMMIT TRAN SECTION "},  // 3
    {"ROLLBACK TRAN", "ROLLBACK TRAN"},  // 4
    {"ROLLBACK TRAN ", "ROLLBACK TRAN SECTION "},  // 5
    {"ALTER TABLE ADD", "ALTER TABLE <table> ADD <column>"},  // 6
    {"ALTER TABLE ADD CONSTRAINT", "ALTER TABLE <table> ADD CONSTRAINT <column>"},  // 7
    {"ALTER TABLE DROP CONSTRAINT", "ALTER TABLE <table> DROP CONSTRAINT <column>"},  // 8
    {"ALTER TABLE DROP COLUMN", "ALTER TABLE <table> DROP COLUMN <column>"},  // 9
    {"CREATE TABLE ", "CREATE TABLE <table>"},  // 10
    {"DROP TABLE ", "DROP TABLE <table>"},  // 11
    {"TRUNCATE TABLE ", "TRUNCATE TABLE <table>"},  // 12
    {"CREATE INDEX ", "CREATE INDEX <index>"},  // 13
    {"CREATE UNIQUE INDEX ", "CREATE UNIQUE INDEX <index>"},  // 14
    {"DROP INDEX ", "DROP INDEX <table.index>"},  // 15
    {"CREATE PROCEDURE AS", "CREATE PROCEDURE <name> AS <statement>"},  // 16
    {"CREATE PROCEDURE WITH AS", "CREATE PROCEDURE <name> WITH <option> AS <statement>"},  // 17
    {"DROP PROCEDURE ", "DROP PROCEDURE <name>"},  // 18
    {"CREATE TRIGGER ON FOR AS ", "CREATE TRIGGER <name> ON <table> FOR <event> AS <statement>"},  // 19
    {"DROP TRIGGER ", "DROP TRIGGER <name>"},  // 20
    {"CREATE VIEW AS", "CREATE VIEW <view> AS"},  // 21
    {"DROP VIEW ", "DROP VIEW <VIEW>"},  // 22
    {"DELETE ", "DELETE <table>"},  // 23
    {"INNER JOIN ON ", "INNER JOIN <table> ON <condition(s)>"},  // 24
    {"INSERT VALUES()", "INSERT <table> VALUES <value(s)>"},  // 25
    {"INSERT INTO VALUES()", "INSERT INTO <table> VALUES <value(s)>"},  // 26
    {"UPDATE SET ", "UPDATE <table> SET <column=value,...>"},  // 27
    {"JOIN ON ", "JOIN <table> ON <condition(s)>"},  // 28
    {"LEFT JOIN ON ", "LEFT JOIN <table> ON <condition(s)>"},  // 29
    {"RIGHT JOIN ON ", "RIGHT JOIN <table> ON <condition(s)>"},  // 30
    {"GROUP BY ", "GROUP BY <column(s)>"},  // 31
    {"ORDER BY ", "ORDER BY <column(s)>"},  // 32
    {"ORDER BY ASC ", "ORDER BY <column(s)> ASC"},  // 33
    {"ORDER BY DESC ", "ORDER BY <column(s)> DESC"},  // 34
    {"SELECT ", "SELECT <colum(s)>"},  // 35
    {"SELECT * ", "SELECT *"},  // 36
    {"SELECT DISTINCT ", "SELECT DISTINCT <colum(s)>"},  // 37
    {"SELECT DISTINCT *", "SELECT DISTINCT *"},  // 38
    {"FROM ", "FROM <table_name(s)>"},  // 39
    {"UNION ", "UNION <sql syntax>"},  // 40
    {"WHERE ", "WHERE <condition(s)>"},  // 41
    {"EXISTS ", "EXISTS <sql syntax>"},  // 42
    {"sp_addlogin ", "sp_addlogin <loginname,...>"},  // 43
    {"sp_droplogin ", "sp_droplogin <loginname>"},  // 44
    {"sp_grantdbaccess ", "sp_grantdbaccess <loginname>"},  // 45
    {"sp_revokedbaccess ", "sp_revokedbaccess <loginname>"},  // 46
    {"GRANT ALL  TO ", "GRANT ALL TO <user>"},  // 47
    {"GRANT ALL  TO   WITH GRANT OPTION", "GRANT ALL TO <user> WITH GRANT OPTION"},  // 48
    {"GRANT  TO ", "GRANT <privilage> TO <user>"},  // 49
    {"GRANT  TO   WITH GRANT OPTION", "GRANT <privilage> TO <user> WITH GRANT OPTION"},  // 50
    {"REVOKE  FROM ", "REVOKE <privilage> FROM <user>"},  // 51
    {"REVOKE ON  FROM ", "REVOKE <privilage> ON <object> FROM <user>"},  // 52
    {"sp_rename ", "sp_rename <original,changed>"},  // 53
    {"ALL ()", " 式 比較演算子 ALL (サブクエリー)"},  // 54
    {"AND ", " 式 AND 式"},  // 55
    {"ANY ()", " 式 比較演算子 ANY (サブクエリー)"},  // 56
    {"BETWEEN AND ", " 式 BETWEEN 式 AND 式"},  // 57
    {"EXISTS ()", "EXISTS (サブクエリー)"},  // 58
    {"IN ()", "式 IN (式,...)"},  // 59
    {"LIKE ", "式 LIKE 文字列式"},  // 60
    {"NOT ", "NOT 式"},  // 61
    {"OR ", "式 OR 式"},  // 62
    {"SOME ()", "比較演算子 SOME (サブクエリー)"},  // 63
    {"IS NULL", "式 IS NULL"},  // 64
    {"CASE WHEN THEN END", "CASE 式 WHEN 式 THEN 式 ... END"},  // 65
    {"CASE WHEN THEN END", "CASE WHEN 式 THEN 式 ... END"},  // 66
    {"CASE WHEN THEN ELSE END", "CASE 式 WHEN 式 THEN 式 ...ELSE 式 END"},  // 67
    {"CASE WHEN THEN ELSE END", "CASE WHEN 式 THEN 式 ... ELSE 式 END"},  // 68
    {"AVG( )", "AVG(n)"},  // 69
    {"AVG(DISTINCT )", "AVG(DISTINCT n)"},  // 70
    {"AVG(ALL )", "AVG(ALL n)"},  // 71
    {"COUNT( )", "COUNT(n)"},  // 72
    {"COUNT(DISTINCT )", "COUNT(DISTINCT n)"},  // 73
    {"COUNT(ALL )", "COUNT(ALL n)"},  // 74
    {"GROUPING( )", "GROUPING(column_name)"},  // 75
    {"MAX( )", "MAX(式)"},  // 76
    {"MIN( )", "MIN(式)"},  // 77
    {"STDEV( )", "STDEV(n)"},  // 78
    {"STDEVP( )", "STDEVP(n)"},  // 79
    {"SUM( )", "SUM(n)"},  // 80
    {"SUM(DISTINCT )", "SUM(DISTINCT n)"},  // 81
    {"SUM(ALL )", "SUM(ALL n)"},  // 82
    {"VAR( )", "VAR(n)"},  // 83
    {"VARP( )", "VARP(n)"},  // 84
    {"ASCII( )", "ASCII(c)"},  // 85
    {"CHAR( )", "CHAR(n)"},  // 86
    {"CHARINDEX( )", "CHARINDEX(s,t[n])"},  // 87
    {"LEFT( )", "LEFT(s, n)"},  // 88
    {"LEN( )", "LEN(s)"},  // 89
    {"LTRIM( )", "LTRIM(s)"},  // 90
    {"NCHAR( )", "NCHAR(n)"},  // 91
    {"REPLACE( )", "REPLACE(s,t,n)"},  // 92
    {"REPLICATE( )", "REPLICATE(s,n)"},  // 93
    {"REVERSE( )", "REVERSE(s)"},  // 94
    {"RIGHT( )", "RIGHT(s,n)"},  // 95
    {"RTRIM( )", "RTRIM(s)"},  // 96
    {"SPACE( )", "SPACE(s)"},  // 97
    {"STR( )", "STR(n[,l[,d]])"},  // 98
    {"STUFF( )", "STUFF(s,f,l,t)"},  // 99
    {"SUBSTRING( )", "SUBSTRING(s,n,m)"},  // 100
    {"UNICODE( )", "UNICODE(c)"},  // 101
    {"UPPER( )", "UPPER(s)"},  // 102
    {"DATEADD( )", "DATEADD(p,n,d)"},  // 103
    {"DATEDIFF( )", "DATEDIFF(p,d,e)"},  // 104
    {"DATENAME( )", "DATENAME(p,d)"},  // 105
    {"DATEPART( )", "DATEPART(p,d)"},  // 106
    {"DAY( )", "DAY(d)"},  // 107
    {"GETDATE()", "GETDATE()"},  // 108
    {"MONTH( )", "MONTH(d)"},  // 109
    {"YEAR( )", "YEAR(d)"},  // 110
    {"CAST( AS )", "CAST(e AS t)"},  // 111
    {"CONVERT( )", "CONVERT(t,e[,s])"},  // 112
    {"ISNULL( )", "ISNULL(n,e)"},  // 113
    {"ABS( )", "ABS(n)"},  // 114
    {"ACOS( )", "ACOS(n)"},  // 115
    {"ASIN( )", "ASIN(n)"},  // 116
    {"ATAN( )", "ATAN(n)"},  // 117
    {"CEILING( )", "CEILING(n)"},  // 118
    {"COS( )", "COS(n)"},  // 119
    {"COT( )", "COT(n)"},  // 120
    {"DEGREES( )", "DEGREES(n)"},  // 121
    {"EXP( )", "EXP(n)"},  // 122
    {"FLOOR( )", "FLOOR(n)"},  // 123
    {"LOG( )", "LOG(n)"},  // 124
    {"LOG10( )", "LOG10(n)"},  // 125
    {"PI()", "PI()"},  // 126
    {"POWER( )", "POWER(n,m)"},  // 127
    {"RADIANS( )", "RADIANS(n)"},  // 128
    {"RAND()", "RAND()"},  // 129
    {"RAND( )", "RAND(s)"},  // 130
    {"ROUND( )", "ROUND(n,m[,t])"},  // 131
    {"SIGN( )", "SIGN(n)"},  // 132
    {"SIN( )", "SIN(n)"},  // 133
    {"SQUARE( )", "SQUARE(n)"},  // 134
    {"SQRT( )", "SQRT(n)"},  // 135
    {"TAN( )", "TAN(n)"},  // 136
};

}  // namespace

// The span views the static array in place. Each row points at string literals with static
// storage, so callers may keep SQLTEMPLATE copies for as long as they like.
std::span<const SQLTEMPLATE> SqlTemplates() { return kTemplates; }
