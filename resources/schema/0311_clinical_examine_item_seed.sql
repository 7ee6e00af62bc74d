-- The system evaluation items the nutritional assessment grades with, one per keyword, and their
-- judgement ranges for adults. They are ordinary rows: users may change names, notes and ranges,
-- but not delete a system item.
--
-- How the ranges are written: a value v falls in a range when cMinValue <= v < cMaxValue, so a value on a
-- boundary belongs to the higher range (BMI 24.0 is 超重, as in WS/T 428-2013). -9999 and 9999
-- stand for "no lower limit" and "no upper limit". cIsLevel = 1 marks the reference (normal)
-- range that the assessment prints beside the grade. cReferTo restricts a range to a condition:
-- the gender "男"/"女" for TSF, TSF+SSF, AC and AMC, the period "1周"/"1月"/"3月"/"6月" for the
-- weight change.

INSERT INTO TExamineItem (cItemName, cItemUnit, cItemNote, cIsPercent, cCreator, cOperator, cKeyword, cIsSystem) VALUES
  ('体质指数(BMI)', 'kg/m2', '体重(kg)/身高(m)²；中国成人体重判定 WS/T 428-2013', 0, '系统', '系统', 'BMI', 1),
  ('理想体重百分比(IBW%)', '%', '实际体重/理想体重×100', 1, '系统', '系统', 'IBWPercent', 1),
  ('体重改变率', '%', '(平时体重-实际体重)/平时体重×100，体重减轻为正，按时间段评价', 1, '系统', '系统', 'WeightChangePercent', 1),
  ('三头肌皮褶厚度(TSF)', 'mm', '按性别评价；正常值男8.3mm、女15.3mm', 0, '系统', '系统', 'TSF', 1),
  ('三头肌与肩胛下皮褶厚度之和(TSF+SSF)', 'mm', '按性别评价两处皮褶厚度之和', 0, '系统', '系统', 'SSF', 1),
  ('上臂围(AC)', 'cm', '按性别评价；正常值男27.5cm、女25.8cm', 0, '系统', '系统', 'AC', 1),
  ('上臂肌围(AMC)', 'cm', 'AC-3.14×TSF(cm)，按性别评价；正常值男25.3cm、女23.2cm', 0, '系统', '系统', 'AMC', 1),
  ('血清白蛋白(ALB)', 'g/L', '', 0, '系统', '系统', 'ALB', 1),
  ('血清转铁蛋白(TF)', 'g/L', '', 0, '系统', '系统', 'TF', 1),
  ('血清前白蛋白(PA)', 'g/L', '', 0, '系统', '系统', 'PA', 1),
  ('视黄醇结合蛋白(RBP)', 'g/L', '', 0, '系统', '系统', 'RBP', 1),
  ('肌酐-身高指数(CHI)', '%', '24h尿肌酐排出量/同身高健康人肌酐排出量×100', 1, '系统', '系统', 'CHI', 1),
  ('尿羟脯氨酸指数', '', '尿羟脯氨酸(μmol/L)×体重(kg)/尿肌酐(μmol/L)；仅有学龄前儿童的评价标准', 0, '系统', '系统', 'NQA', 1),
  ('氮平衡(NB)', 'g', '摄入蛋白质×0.16-(24h尿氮+3.5)', 0, '系统', '系统', 'NB', 1),
  ('淋巴细胞总数(TLC)', '×10^9/L', '', 0, '系统', '系统', 'TLC', 1),
  ('迟发型超敏皮肤试验(PPD)', '个', '硬结直径>5mm的反应个数', 0, '系统', '系统', 'PPD', 1),
  ('预后营养指数(PNI)', '%', '158-1.66×ALB(g/L)-0.78×TSF(mm)-20×TF(g/L)-5.8×DH', 0, '系统', '系统', 'PNI', 1),
  ('营养评定指数(NAI)', '', '2.64×AMC(cm)+60×PA(g/L)+376×RBP(g/L)+0.017×DH-53.8', 0, '系统', '系统', 'NAI', 1),
  ('营养危险指数(NRI)', '', '1.07×ALB(g/L)+3.9×TLC(10^9/L)+0.011×血清锌(μg/L)-0.044×年龄', 0, '系统', '系统', 'NRI', 1),
  ('微型营养评价(MNA)', '分', 'MNA总分(0-30)', 0, '系统', '系统', 'MNA', 1);

INSERT INTO TExamineItem_Details (cItemID, cReferTo, cMinValue, cMaxValue, cResult, cIsLevel, cCreator, cOperator)
SELECT i.cID, v.column2, v.column3, v.column4, v.column5, v.column6, '系统', '系统'
FROM (VALUES
-- BMI: WS/T 428-2013 成人体重判定 (National Health and Family Planning Commission of the PRC,
-- 2013): <18.5 体重过低, 18.5-<24.0 体重正常, 24.0-<28.0 超重, >=28.0 肥胖.
  ('BMI', '', 0, 18.5, '体重过低', 0),
  ('BMI', '', 18.5, 24, '体重正常', 1),
  ('BMI', '', 24, 28, '超重', 0),
  ('BMI', '', 28, 9999, '肥胖', 0),
-- IBW%: actual weight as a percentage of ideal weight. Undernutrition bands after Blackburn GL
-- et al., Nutritional and metabolic assessment of the hospitalized patient, JPEN 1977;1:11-22
-- (80-90% mild, 70-79% moderate, <70% severe); overweight and obesity bands (110-120%, >120%)
-- as in the Chinese textbook 营养与食品卫生学 (人民卫生出版社).
  ('IBWPercent', '', 0, 70, '重度营养不良', 0),
  ('IBWPercent', '', 70, 80, '中度营养不良', 0),
  ('IBWPercent', '', 80, 90, '轻度营养不良', 0),
  ('IBWPercent', '', 90, 110, '正常', 1),
  ('IBWPercent', '', 110, 120, '超重', 0),
  ('IBWPercent', '', 120, 9999, '肥胖', 0),
-- Weight change (loss positive) by period: severe loss after Blackburn 1977 (above): >2% in one
-- week, >5% in one month, >7.5% in three months, >10% in six months; significant (moderate) loss
-- from 1% in one week (Blackburn) and from 5% within six months (GLIM criteria, Cederholm T et
-- al., Clin Nutr 2019;38:1-9); for one month the moderate band starts at the one-week severe
-- limit of 2%. A gain is graded as such.
  ('WeightChangePercent', '1周', -9999, 0, '体重增加', 0),
  ('WeightChangePercent', '1周', 0, 1, '无明显体重下降', 1),
  ('WeightChangePercent', '1周', 1, 2, '中度体重下降', 0),
  ('WeightChangePercent', '1周', 2, 9999, '重度体重下降', 0),
  ('WeightChangePercent', '1月', -9999, 0, '体重增加', 0),
  ('WeightChangePercent', '1月', 0, 2, '无明显体重下降', 1),
  ('WeightChangePercent', '1月', 2, 5, '中度体重下降', 0),
  ('WeightChangePercent', '1月', 5, 9999, '重度体重下降', 0),
  ('WeightChangePercent', '3月', -9999, 0, '体重增加', 0),
  ('WeightChangePercent', '3月', 0, 5, '无明显体重下降', 1),
  ('WeightChangePercent', '3月', 5, 7.5, '中度体重下降', 0),
  ('WeightChangePercent', '3月', 7.5, 9999, '重度体重下降', 0),
  ('WeightChangePercent', '6月', -9999, 0, '体重增加', 0),
  ('WeightChangePercent', '6月', 0, 5, '无明显体重下降', 1),
  ('WeightChangePercent', '6月', 5, 10, '中度体重下降', 0),
  ('WeightChangePercent', '6月', 10, 9999, '重度体重下降', 0),
-- TSF: Chinese adult reference values 男 8.3 mm, 女 15.3 mm, graded by the measured value as a
-- percentage of the reference (>90% normal, 80-90% mild, 60-80% moderate, <60% severe depletion,
-- >120% obesity), as taught in 临床营养学 (人民卫生出版社). Bounds are those percentages of the
-- reference: 男 4.98 / 6.64 / 7.47 / 9.96, 女 9.18 / 12.24 / 13.77 / 18.36.
  ('TSF', '男', 0, 4.98, '重度亏损', 0),
  ('TSF', '男', 4.98, 6.64, '中度亏损', 0),
  ('TSF', '男', 6.64, 7.47, '轻度亏损', 0),
  ('TSF', '男', 7.47, 9.96, '正常', 1),
  ('TSF', '男', 9.96, 9999, '肥胖', 0),
  ('TSF', '女', 0, 9.18, '重度亏损', 0),
  ('TSF', '女', 9.18, 12.24, '中度亏损', 0),
  ('TSF', '女', 12.24, 13.77, '轻度亏损', 0),
  ('TSF', '女', 13.77, 18.36, '正常', 1),
  ('TSF', '女', 18.36, 9999, '肥胖', 0),
-- TSF + SSF (the assessment grades the sum of both skinfolds): 男 10-40 mm, 女 20-50 mm normal;
-- below lean, above obese, as in 营养与食品卫生学 (人民卫生出版社).
  ('SSF', '男', 0, 10, '消瘦', 0),
  ('SSF', '男', 10, 40, '正常', 1),
  ('SSF', '男', 40, 9999, '肥胖', 0),
  ('SSF', '女', 0, 20, '消瘦', 0),
  ('SSF', '女', 20, 50, '正常', 1),
  ('SSF', '女', 50, 9999, '肥胖', 0),
-- AC: Chinese adult reference values 男 27.5 cm, 女 25.8 cm, graded by percentage of the
-- reference as TSF (临床营养学, 人民卫生出版社): 男 16.5 / 22 / 24.75, 女 15.48 / 20.64 / 23.22.
  ('AC', '男', 0, 16.5, '重度营养不良', 0),
  ('AC', '男', 16.5, 22, '中度营养不良', 0),
  ('AC', '男', 22, 24.75, '轻度营养不良', 0),
  ('AC', '男', 24.75, 9999, '正常', 1),
  ('AC', '女', 0, 15.48, '重度营养不良', 0),
  ('AC', '女', 15.48, 20.64, '中度营养不良', 0),
  ('AC', '女', 20.64, 23.22, '轻度营养不良', 0),
  ('AC', '女', 23.22, 9999, '正常', 1),
-- AMC: Chinese adult reference values 男 25.3 cm, 女 23.2 cm, graded by percentage of the
-- reference as TSF (临床营养学, 人民卫生出版社): 男 15.18 / 20.24 / 22.77, 女 13.92 / 18.56 / 20.88.
  ('AMC', '男', 0, 15.18, '重度营养不良', 0),
  ('AMC', '男', 15.18, 20.24, '中度营养不良', 0),
  ('AMC', '男', 20.24, 22.77, '轻度营养不良', 0),
  ('AMC', '男', 22.77, 9999, '正常', 1),
  ('AMC', '女', 0, 13.92, '重度营养不良', 0),
  ('AMC', '女', 13.92, 18.56, '中度营养不良', 0),
  ('AMC', '女', 18.56, 20.88, '轻度营养不良', 0),
  ('AMC', '女', 20.88, 9999, '正常', 1),
-- ALB: Blackburn 1977 (above), in g/L: 35-50 normal, 28-34 mild, 21-27 moderate, <21 severe;
-- upper limit 55 g/L from the adult reference interval of WS/T 404.2-2012.
  ('ALB', '', 0, 21, '重度营养不良', 0),
  ('ALB', '', 21, 28, '中度营养不良', 0),
  ('ALB', '', 28, 35, '轻度营养不良', 0),
  ('ALB', '', 35, 55, '正常', 1),
  ('ALB', '', 55, 9999, '高于正常', 0),
-- TF: Blackburn 1977 (above), in g/L: 2.0-4.0 normal, 1.5-2.0 mild, 1.0-1.5 moderate, <1.0 severe.
  ('TF', '', 0, 1, '重度营养不良', 0),
  ('TF', '', 1, 1.5, '中度营养不良', 0),
  ('TF', '', 1.5, 2, '轻度营养不良', 0),
  ('TF', '', 2, 4, '正常', 1),
  ('TF', '', 4, 9999, '高于正常', 0),
-- PA: prealbumin in g/L as graded in 临床营养学 (人民卫生出版社): 0.20-0.40 normal, 0.16-0.20
-- mild, 0.10-0.16 moderate, <0.10 severe.
  ('PA', '', 0, 0.1, '重度营养不良', 0),
  ('PA', '', 0.1, 0.16, '中度营养不良', 0),
  ('PA', '', 0.16, 0.2, '轻度营养不良', 0),
  ('PA', '', 0.2, 0.4, '正常', 1),
  ('PA', '', 0.4, 9999, '高于正常', 0),
-- RBP: adult reference interval 30-60 mg/L (3-6 mg/dL), in g/L. No severity grading of RBP is
-- published, so values outside the interval are graded only as below or above it.
  ('RBP', '', 0, 0.03, '低于正常', 0),
  ('RBP', '', 0.03, 0.06, '正常', 1),
  ('RBP', '', 0.06, 9999, '高于正常', 0),
-- CHI: Blackburn 1977 (above) and 临床营养学 (人民卫生出版社): >90% normal, 80-90% mild,
-- 60-80% moderate, <60% severe.
  ('CHI', '', 0, 60, '重度营养不良', 0),
  ('CHI', '', 60, 80, '中度营养不良', 0),
  ('CHI', '', 80, 90, '轻度营养不良', 0),
  ('CHI', '', 90, 9999, '正常', 1),
-- NQA (hydroxyproline index): the only published cut-offs are those for pre-school children in
-- 营养与食品卫生学 (人民卫生出版社): >2.0 normal, 1.0-2.0 insufficient, <1.0 deficient.
  ('NQA', '', 0, 1, '缺乏', 0),
  ('NQA', '', 1, 2, '不足', 0),
  ('NQA', '', 2, 9999, '正常', 1),
-- NB: by definition of nitrogen balance (intake minus losses, g/d): negative means net protein
-- breakdown, zero or positive means balance or net gain.
  ('NB', '', -9999, 0, '负氮平衡', 0),
  ('NB', '', 0, 9999, '氮平衡或正氮平衡', 1),
-- TLC (x10^9/L): Blackburn 1977 (above): >=2.0 normal, 1.2-2.0 mild, 0.8-1.2 moderate, <0.8 severe.
  ('TLC', '', 0, 0.8, '重度营养不良', 0),
  ('TLC', '', 0.8, 1.2, '中度营养不良', 0),
  ('TLC', '', 1.2, 2, '轻度营养不良', 0),
  ('TLC', '', 2, 9999, '正常', 1),
-- PPD (number of skin-test reactions larger than 5 mm): none anergic, one relatively anergic, two
-- or more reactive, after Meakins JL et al., Delayed hypersensitivity: indicator of acquired
-- failure of host defenses in sepsis and trauma, Ann Surg 1977;186:241-250.
  ('PPD', '', 0, 1, '无免疫力', 0),
  ('PPD', '', 1, 2, '免疫力减弱', 0),
  ('PPD', '', 2, 9999, '免疫功能正常', 1),
-- PNI: Buzby GP et al., Prognostic nutritional index in gastrointestinal surgery, Am J Surg
-- 1980;139:160-167, with the bands of 临床营养学 (人民卫生出版社): <30% low, 30-40% mild,
-- 40-50% moderate, >=50% high risk of postoperative complications.
  ('PNI', '', -9999, 30, '低度手术危险', 1),
  ('PNI', '', 30, 40, '轻度手术危险', 0),
  ('PNI', '', 40, 50, '中度手术危险', 0),
  ('PNI', '', 50, 9999, '高度手术危险', 0),
-- NAI: Iwasa M et al., nutritional assessment index (Japanese Journal of Surgery, 1983):
-- >=60 good, 40-60 intermediate, <40 poor nutritional status.
  ('NAI', '', -9999, 40, '营养不良', 0),
  ('NAI', '', 40, 60, '中等营养状况', 0),
  ('NAI', '', 60, 9999, '营养状况良好', 1),
-- NRI (10.7 ALB[g/dL] + 0.0039 TLC[/mm3] + 0.11 Zn[ug/dL] - 0.044 age, the same index in SI
-- units): >60 low, 55-60 intermediate, <55 high surgical risk, as in 临床营养学 (人民卫生出版社).
  ('NRI', '', -9999, 55, '高度手术危险', 0),
  ('NRI', '', 55, 60, '中度手术危险', 0),
  ('NRI', '', 60, 9999, '低度手术危险', 1),
-- MNA total score: Guigoz Y, Vellas B, Garry PJ, Mini Nutritional Assessment, Facts Res Gerontol
-- 1994 (Suppl 2):15-59: >=24 well nourished, 17-23.5 at risk, <17 malnourished.
  ('MNA', '', 0, 17, '营养不良', 0),
  ('MNA', '', 17, 24, '存在营养不良风险', 0),
  ('MNA', '', 24, 9999, '营养状况良好', 1)
) AS v
JOIN TExamineItem i ON i.cKeyword = v.column1 AND i.cIsSystem = 1;
