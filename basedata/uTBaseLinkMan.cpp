#include "uTBaseLinkMan.h"

#include "uTSqlUtils.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBaseData)

namespace {
const QString kColumns = QStringLiteral(
    "cCode, cMnemonicCode, cSurname, cName, cShow, cEnglishTitle, cChinaTitle, cWorkTel, cWorkFax, cHomeTel, "
    "cHomeFax, cMobilePhone, cEmail, cInstantMessage, cType, cWork, cNickName, cMate, cBirthday, cRememberDate, "
    "cRemark, cState, cAscriptionCount, cDeleteFlag, cOperatorID, cOperateDate");
} // namespace

QString NormalizeBaseCode(const QString &typed)
{
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 9999)
        return QString();
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- TBaseLinkMan

TBaseLinkMan::TBaseLinkMan()
{
    SetTypeCode(1410);
    Clear();
}

void TBaseLinkMan::Connect()
{
    TvxDataObject::Connect();
    SetTableName(QualifyTableName(QStringLiteral("BaseLinkMan")));
}

void TBaseLinkMan::Clear()
{
    TvxDataObject::Clear();
    for (QString *s : {&m_code, &m_mnemonicCode, &m_surname, &m_name, &m_show, &m_englishTitle, &m_chinaTitle, &m_workTel,
                       &m_workFax, &m_homeTel, &m_homeFax, &m_mobilePhone, &m_email, &m_instantMessage, &m_work,
                       &m_nickName, &m_mate, &m_remark})
        s->clear();
    m_type = m_state = m_ascriptionCount = 0;
    m_deleted = false;
    m_operatorID = -1;
    // No birthday or anniversary until one is entered (the old zero date); today for the save.
    m_birthday = QDate();
    m_rememberDate = QDate();
    m_operateDate = QDate::currentDate();
    SetModified(false);
}

void TBaseLinkMan::ReadRow(const TClientDataSet *ds, bool throughSetters)
{
    auto t = [&](const char *f) { return ds->FieldByName(QString::fromLatin1(f)).AsString().trimmed(); };
    auto i = [&](const char *f) { return ds->FieldByName(QString::fromLatin1(f)).AsInteger(); };
    auto d = [&](const char *f) { return ds->FieldByName(QString::fromLatin1(f)).AsDate(); };
    auto set = [&](QString &m, const QString &v) {
        if (throughSetters)
            Assign(m, v);
        else
            m = v;
    };
    set(m_code, t("cCode"));
    set(m_mnemonicCode, t("cMnemonicCode"));
    set(m_surname, t("cSurname"));
    set(m_name, t("cName"));
    set(m_show, t("cShow"));
    set(m_englishTitle, t("cEnglishTitle"));
    set(m_chinaTitle, t("cChinaTitle"));
    set(m_workTel, t("cWorkTel"));
    set(m_workFax, t("cWorkFax"));
    set(m_homeTel, t("cHomeTel"));
    set(m_homeFax, t("cHomeFax"));
    set(m_mobilePhone, t("cMobilePhone"));
    set(m_email, t("cEmail"));
    set(m_instantMessage, t("cInstantMessage"));
    set(m_work, t("cWork"));
    set(m_nickName, t("cNickName"));
    set(m_mate, t("cMate"));
    set(m_remark, t("cRemark"));
    if (throughSetters) {
        SetType(i("cType"));
        SetState(i("cState"));
        SetAscriptionCount(i("cAscriptionCount"));
        SetDeleted(ds->FieldByName(QStringLiteral("cDeleteFlag")).AsBoolean());
        SetOperatorID(i("cOperatorID"));
        SetBirthday(d("cBirthday"));
        SetRememberDate(d("cRememberDate"));
        SetOperateDate(d("cOperateDate"));
    } else {
        m_type = i("cType");
        m_state = i("cState");
        m_ascriptionCount = i("cAscriptionCount");
        m_deleted = ds->FieldByName(QStringLiteral("cDeleteFlag")).AsBoolean();
        m_operatorID = i("cOperatorID");
        m_birthday = d("cBirthday");
        m_rememberDate = d("cRememberDate");
        m_operateDate = d("cOperateDate");
    }
}

void TBaseLinkMan::Load()
{
    OpenSql(QStringLiteral("SELECT LM.*, OP.cShow AS cOperatorName FROM %1 LM LEFT JOIN %1 OP ON LM.cOperatorID = OP.cID "
                           "WHERE LM.cID = :id").arg(TableName()),
            {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    if (ds->Eof()) {
        const int key = ID();
        const QString operatorName = m_operatorName;
        Clear();
        m_operateDate = QDate();
        SetID(key);
        m_operatorName = operatorName;
    } else {
        ReadRow(ds, false);
        m_operatorName = ds->FieldByName(QStringLiteral("cOperatorName")).AsString().trimmed();
    }
    ds->Close();
}

void TBaseLinkMan::checkShow()
{
    OpenSql(QStringLiteral("SELECT cShow FROM %1 WHERE cDeleteFlag = 0 AND cShow = :show AND cID <> :id").arg(TableName()),
            {{QStringLiteral("show"), m_show}, {QStringLiteral("id"), ID()}});
    const bool taken = !DataSet()->Eof();
    DataSet()->Close();
    if (taken)
        throw EDataError(EDataError::Category::Duplicate, QStringLiteral("该人名称已经存在！"));
}

QList<QPair<QString, QVariant>> TBaseLinkMan::values() const
{
    auto date = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); };
    return {{QStringLiteral("cCode"), m_code},
            {QStringLiteral("cMnemonicCode"), m_mnemonicCode},
            {QStringLiteral("cSurname"), m_surname},
            {QStringLiteral("cName"), m_name},
            {QStringLiteral("cShow"), m_show},
            {QStringLiteral("cEnglishTitle"), m_englishTitle},
            {QStringLiteral("cChinaTitle"), m_chinaTitle},
            {QStringLiteral("cWorkTel"), m_workTel},
            {QStringLiteral("cWorkFax"), m_workFax},
            {QStringLiteral("cHomeTel"), m_homeTel},
            {QStringLiteral("cHomeFax"), m_homeFax},
            {QStringLiteral("cMobilePhone"), m_mobilePhone},
            {QStringLiteral("cEmail"), m_email},
            {QStringLiteral("cInstantMessage"), m_instantMessage},
            {QStringLiteral("cType"), m_type},
            {QStringLiteral("cWork"), m_work},
            {QStringLiteral("cNickName"), m_nickName},
            {QStringLiteral("cMate"), m_mate},
            {QStringLiteral("cBirthday"), date(m_birthday)},
            {QStringLiteral("cRememberDate"), date(m_rememberDate)},
            {QStringLiteral("cRemark"), m_remark},
            {QStringLiteral("cState"), m_state},
            {QStringLiteral("cAscriptionCount"), m_ascriptionCount},
            {QStringLiteral("cDeleteFlag"), m_deleted},
            {QStringLiteral("cOperatorID"), m_operatorID},
            {QStringLiteral("cOperateDate"), date(m_operateDate)}};
}

void TBaseLinkMan::writeLine(const QString &action)
{
    if (m_type == lmtEmployee)
        WriteLog(QStringLiteral("员工%1 ID(%2)").arg(action).arg(ID()));
    else if (m_type == lmtContact)
        WriteLog(QStringLiteral("联系人%1 ID(%2)").arg(action).arg(ID()));
}

void TBaseLinkMan::Insert()
{
    checkShow();
    const auto vals = values();
    QStringList placeholders;
    TClientDataSet *ds = DataSet();
    ds->Close();
    ds->SetCommandText(QString());
    for (const auto &v : vals)
        placeholders << QLatin1Char(':') + v.first;
    ds->SetCommandText(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(TableName(), kColumns, placeholders.join(QStringLiteral(", "))));
    for (const auto &v : vals)
        ds->SetParam(v.first, v.second);
    SetID(int(ds->ExecuteInsert(QStringLiteral("cID"))));
    SetModified(false);
    writeLine(QStringLiteral("新增"));
}

void TBaseLinkMan::Update()
{
    if (Modified()) {
        checkShow();
        const auto vals = values();
        QStringList sets;
        for (const auto &v : vals)
            sets << v.first + QStringLiteral(" = :") + v.first;
        TClientDataSet *ds = DataSet();
        ds->Close();
        ds->SetCommandText(QStringLiteral("UPDATE %1 SET %2 WHERE cID = :id").arg(TableName(), sets.join(QStringLiteral(", "))));
        for (const auto &v : vals)
            ds->SetParam(v.first, v.second);
        ds->SetParam(QStringLiteral("id"), ID());
        ds->Execute();
    }
    SetModified(false);
    writeLine(QStringLiteral("修改"));
}

void TBaseLinkMan::Delete()
{
    const QString deletedCode = MakeDeletedCode(Connection(), QStringLiteral("cCode"), TableName(), m_code.trimmed());
    ExecSql(QStringLiteral("UPDATE %1 SET cCode = :code, cDeleteFlag = 1 WHERE cID = :id").arg(TableName()),
            {{QStringLiteral("code"), deletedCode}, {QStringLiteral("id"), ID()}});
    writeLine(QStringLiteral("删除"));
}

// ---------------------------------------------------------------- TBaseLinkMans

TBaseLinkMans::TBaseLinkMans()
{
    SetTypeCode(2412);
}

int TBaseLinkMans::Open()
{
    return OpenWithFilter(QStringLiteral(
        "SELECT LM.*, OP.cCode AS cOperatorCode, OP.cShow AS cOperatorName FROM BaseLinkMan LM "
        "LEFT JOIN BaseLinkMan OP ON LM.cOperatorID = OP.cID WHERE LM.cDeleteFlag = 0 AND LM.cType = 2"));
}

int TBaseLinkMans::GetRecordCount()
{
    // The count names the table by its alias too, so that one filter serves both statements.
    return CountWithFilter(QStringLiteral("SELECT Count(LM.cID) AS cRecordCount FROM BaseLinkMan LM WHERE LM.cDeleteFlag = 0 AND LM.cType = 2"));
}

// ---------------------------------------------------------------- TBaseLinkManManager

TBaseLinkManManager::TBaseLinkManManager() : m_linkMans(std::make_unique<TBaseLinkMans>())
{
    SetTypeCode(2411);
}

void TBaseLinkManManager::Connect()
{
    TBaseObject::Connect();
    m_linkMans->SetConnection(Connection());
    m_linkMans->Connect();
}

bool TBaseLinkManManager::IsCodeUsed(const QString &code, int id)
{
    return ValueExists(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"), code, -1, id, QString(),
                       QStringLiteral("cID"));
}

std::unique_ptr<TBaseLinkMan> TBaseLinkManManager::NewLinkMan()
{
    try {
        auto p = std::make_unique<TBaseLinkMan>();
        p->SetConnection(Connection());
        p->Connect();
        return p;
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString TBaseLinkManManager::GetNewCode()
{
    return NewFreeCode(Connection(), QStringLiteral("BaseLinkMan"), QStringLiteral("cCode"));
}

std::unique_ptr<TBaseLinkMan> TBaseLinkManManager::FindByCode(const QString &code)
{
    try {
        OpenSql(QStringLiteral("SELECT * FROM BaseLinkMan WHERE cType = 2 AND cCode = :code"), {{QStringLiteral("code"), code.trimmed()}});
        if (DataSet()->Eof()) {
            DataSet()->Close();
            return nullptr;
        }
        auto p = NewLinkMan();
        if (!p)
            return nullptr;
        p->ReadRow(DataSet(), true);
        p->SetID(DataSet()->FieldByName(QStringLiteral("cID")).AsInteger());
        DataSet()->Close();
        return p;
    } catch (const std::exception &) {
        DataSet()->Close();
        return nullptr;
    }
}
