#!/usr/bin/python3
"""Writes fixture.xls, the Excel 97-2003 workbook of the import tests (needs Debian's python3-xlwt).

The sheets follow the rules of buildFixtureSheets() in tst_uTExcelImport.cpp, which writes the same
cells to an .xlsx; keep the two in step. Run from this folder: /usr/bin/python3 make_fixture_xls.py
"""
import xlwt

FOOD = ("cFoodCode cFD_name cEdible cWater cEncal cEnJ cPro cFat cCHO cDf cCh cAsh cVA cTca cRe cVB1 cVB2 "
        "cNn cVC cVE cAVE cFa cCa cP cK cNa cMg cFe cZn cSe cCu cMn cI cRemark cVB6 cVB12 cProSource").split()
AMINO = ("cFoodCode cFD_name cWater cProtein cIle cLeu cLys cMet cCys cSAA cPhe cTyr cAAA cThr cTrp cVal cArg "
         "cHis cAla cAsp cGlu cGly cPro cSer cRemark").split()
FAT = ("cFoodCode cFD_name cFat cTot_FA cSFA cMUFA cPUFA cUn_k cFA_sat cFA6_0 cFA8_0 cFA10_0 cFA11_0 cFA12_0 "
       "cFA13_0 cFA14_0 cFA15_0 cFA16_0 cFA17_0 cFA18_0 cFA19_0 cFA20_0 cFA22_0 cFA_mono cFA14_1 cFA15_1 "
       "cFA16_1 cFA17_1 cFA18_1 cFA20_1 cFA22_1 cFA_poly cFA16_2 cFA18_2 cFA18_3 cFA20_2 cFA20_3 cFA20_4 "
       "cFA20_5 cFA22_3 cFA22_4 cFA22_5 cFA22_6 cFA_Un cRemark").split()
DRIS = ("cAge_min cAge_max cPL cPAL cEncal cEnJ cPro cRVp cPCp cFat cPCf cRVf cCHO cPCc cDf cCholesterol cVA "
        "cVB1 cVB2 cNn cVC cVE cFA cVD cVB6 cVB12 cPA cCholine cBi cCa cP cK cNa cMg cFe cZn cSe cCu cMn cI cF "
        "cCr cMo").split()

# Cells that break the plain rule, per sheet: (row k, column) -> value (None = empty cell).
SPECIAL = {
    "nutritients": {(2, "cWater"): None, (3, "cEncal"): " 3005.5 "},
    "aminoacid": {(1, "cIle"): "1005.5", (2, "cSAA"): "—", (3, "cAAA"): None},
    "fat": {(2, "cFA6_0"): None},
}


def composition_cell(sheet, k, col, p):
    if (k, col) in SPECIAL.get(sheet, {}):
        return SPECIAL[sheet][(k, col)]
    if col == "cFoodCode":
        return {1: "010101", 2: "010102", 3: 10103.0}[k]
    if col == "cFD_name":
        return "食物%d" % k
    if col == "cRemark":
        return None if k == 2 else "备注%d" % k
    if col == "cProSource":
        return float(k % 2)
    return k * 1000 + p + 0.5


def dris_cell(female, k, col, p):
    if col == "cAge_min":
        return {1: "18~", 2: "50~", 3: 14.0}[k]
    if col == "cAge_max":
        return {1: 49.0, 2: "64", 3: "17岁"}[k]
    if col == "cPL":
        return {1: "孕早期", 2: "乳母", 3: None}[k] if female else "孕早期"
    if col == "cPAL":
        return {1: "轻", 2: "中", 3: "重"}[k]
    if col == "cRVp":
        return "6%d" % k
    if col == "cPCp":
        return "%d%%" % (10 + k)
    if col == "cPCf":
        return float(20 + k)
    if col == "cRVf":
        return "20~30"
    if col == "cPCc":
        return "%d" % (50 + k)
    return k * 1000 + p + 0.5 + (500 if female else 0)


def sheet_rows(columns, cell, key):
    """Title, captions, units, data 1, sub-heading, data 2, blank, keyless row, data 3."""
    width = len(columns)
    rows = [["测试表"], list(columns), ["单位"] + ["g"] * (width - 1)]
    data = lambda k: [cell(k, c, i + 1) for i, c in enumerate(columns)]
    heading = [None] * width
    heading[key - 1] = "谷类"
    keyless = data(1)
    keyless[key - 1] = None
    rows += [data(1), heading, data(2), [], keyless, data(3)]
    return rows


def sheets():
    return [
        ("nutritients", sheet_rows(FOOD, lambda k, c, p: composition_cell("nutritients", k, c, p), 1)),
        ("aminoacid", sheet_rows(AMINO, lambda k, c, p: composition_cell("aminoacid", k, c, p), 1)),
        ("fat", sheet_rows(FAT, lambda k, c, p: composition_cell("fat", k, c, p), 1)),
        ("male", sheet_rows(DRIS, lambda k, c, p: dris_cell(False, k, c, p), 5)),
        ("Female", sheet_rows(DRIS, lambda k, c, p: dris_cell(True, k, c, p), 5)),
    ]


def main():
    book = xlwt.Workbook(encoding="utf-8")
    for name, rows in sheets():
        ws = book.add_sheet(name)
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                if value is not None:
                    ws.write(r, c, value)
    book.save("fixture.xls")


if __name__ == "__main__":
    main()
