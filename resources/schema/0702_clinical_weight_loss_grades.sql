-- The weight-change grades: a loss greater than 2 % in one week, 5 % in one month, 7.5 % in
-- three months or 10 % in six months is severe (Blackburn GL et al., JPEN 1977;1:11-22, as the
-- seed quotes); a loss of exactly that much is moderate, but step 0311 seeded each limit into
-- the severe range. Ranges are cMinValue <= v < cMaxValue and the assessment grades values
-- rounded to four decimals, so the severe range starts one step of 0.0001 above the limit.
--
-- A pair of ranges is corrected only while both rows are as seeded and no operator has saved
-- either (cOperate_Datetime is set by every save): ranges an operator set are left as they are.
-- The severe row goes first; the moderate row then finds its partner already corrected. The
-- limits by period: (period, moderate from, limit, severe from).

UPDATE TExamineItem_Details SET cMinValue = v.column4
FROM (VALUES ('1周', 1, 2, 2.0001), ('1月', 2, 5, 5.0001), ('3月', 5, 7.5, 7.5001), ('6月', 5, 10, 10.0001)) AS v
WHERE cReferTo = v.column1 AND cMinValue = v.column3 AND cMaxValue = 9999 AND cResult = '重度体重下降' AND cOperate_Datetime IS NULL
  AND cItemID IN (SELECT cID FROM TExamineItem WHERE cKeyword = 'WeightChangePercent' AND cIsSystem = 1)
  AND EXISTS (SELECT 1 FROM TExamineItem_Details m WHERE m.cItemID = TExamineItem_Details.cItemID AND m.cReferTo = v.column1
              AND m.cMinValue = v.column2 AND m.cMaxValue = v.column3 AND m.cResult = '中度体重下降' AND m.cOperate_Datetime IS NULL);

UPDATE TExamineItem_Details SET cMaxValue = v.column4
FROM (VALUES ('1周', 1, 2, 2.0001), ('1月', 2, 5, 5.0001), ('3月', 5, 7.5, 7.5001), ('6月', 5, 10, 10.0001)) AS v
WHERE cReferTo = v.column1 AND cMinValue = v.column2 AND cMaxValue = v.column3 AND cResult = '中度体重下降' AND cOperate_Datetime IS NULL
  AND cItemID IN (SELECT cID FROM TExamineItem WHERE cKeyword = 'WeightChangePercent' AND cIsSystem = 1)
  AND EXISTS (SELECT 1 FROM TExamineItem_Details s WHERE s.cItemID = TExamineItem_Details.cItemID AND s.cReferTo = v.column1
              AND s.cMinValue = v.column4 AND s.cMaxValue = 9999 AND s.cResult = '重度体重下降' AND s.cOperate_Datetime IS NULL);
