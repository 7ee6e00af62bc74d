-- The shipped reports list a menu's or a recall's meals in the day's order, 早餐, 午餐, 晚餐: their
-- queries sort the meal descending, which gives that order only in pinyin (zao, wu, wan), as the
-- program's own editors sort it. In code-point order it gave 晚餐, 早餐, 午餐.
UPDATE SystemReports SET cSqlStatement = REPLACE(cSqlStatement, 'cCb DESC', 'cCb COLLATE zh DESC') WHERE cSqlStatement LIKE '%cCb DESC%';
