#include "TestWorkbook.h"

#include <QFile>
#include <stdexcept>
#include <xlsxwriter.h>

void WriteTestXlsx(const QString &path, const QList<TTestSheet> &sheets, bool inlineStrings)
{
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    if (!book)
        throw std::runtime_error("cannot create " + path.toStdString());
    for (const TTestSheet &s : sheets) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, s.name.toUtf8().constData());
        for (int r = 0; r < s.rows.size(); ++r) {
            const QVariantList &cells = s.rows[r];
            for (int c = 0; c < cells.size(); ++c) {
                const QVariant &v = cells[c];
                if (v.typeId() == QMetaType::Double)
                    worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
                else if (v.typeId() == QMetaType::QString)
                    worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("cannot write " + path.toStdString());
}
