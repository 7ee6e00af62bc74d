#include "uTKnowledge.h"

#include "uTAppPaths.h"
#include "uTObjectHelpers.h"
#include "uTSafeTextDocument.h"
#include "uTSession.h"
#include "uTStringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstring>

namespace {

// The article with the display names of its creator and last editor; Load binds the key, the
// print query writes it as a number.
const QString kKnowledgeSelect = QStringLiteral(
    "SELECT TKnowledge.*, bl1.cShow AS cCreator, bl2.cShow AS cOperator FROM TKnowledge "
    "LEFT JOIN BaseLinkMan bl1 ON bl1.cID = TKnowledge.cCreatorID "
    "LEFT JOIN BaseLinkMan bl2 ON bl2.cID = TKnowledge.cOperatorID ");

//! A stored key that reads as a GUID in its form without braces; anything else could carry a
//! folder part into the temp file's name.
bool isGuidText(const QString &key)
{
    return key.size() == 36 && !QUuid::fromString(key).isNull();
}

//! Splits a file name at its last dot: "plan.doc" -> "plan", ".doc"; "readme" -> "readme", "".
std::pair<QString, QString> splitExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

//! "base(key).ext" cut to what a file system takes (255 bytes of a name): the base gives way, the
//! key and the extension stay (an extension too long to be one is cut too).
QString tempFileName(QString base, const QString &key, QString extension)
{
    constexpr qsizetype kMaxNameBytes = 255;
    constexpr qsizetype kMaxExtensionBytes = 32;
    const auto bytes = [](const QString &s) { return QFile::encodeName(s).size(); };
    const auto chopCharacter = [](QString &s) { s.chop(s.size() > 1 && s.back().isLowSurrogate() ? 2 : 1); };
    while (!extension.isEmpty() && bytes(extension) > kMaxExtensionBytes)
        chopCharacter(extension);
    const QString tail = QLatin1Char('(') + key + QLatin1Char(')') + extension;
    while (!base.isEmpty() && bytes(base + tail) > kMaxNameBytes)
        chopCharacter(base);
    return base.trimmed() + tail;
}

} // namespace

QString uTKnowledge::TreeRootCaption()
{
    return QStringLiteral("营养知识库");
}

QString uTKnowledge::TooLargeText(const QString &fileName)
{
    return QStringLiteral("文件“%1”超过%2MB，不能作为附件保存。").arg(fileName).arg(kMaxAttachmentBytes / (1024 * 1024));
}

// ---------------------------------------------------------------- TFile

TFile::TFile()
{
    Clear();
}

void TFile::OpenRecord()
{
    OpenSql(QStringLiteral("SELECT * FROM TFiles WHERE object_id = :id"), {{QStringLiteral("id"), ID()}});
}

int TFile::StoreFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw EAppError(QStringLiteral("找不到文件") + path);
    if (info.size() > uTKnowledge::kMaxAttachmentBytes)
        throw EAppError(uTKnowledge::TooLargeText(info.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EAppError(QStringLiteral("无法读取文件") + path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != info.size())
        throw EAppError(QStringLiteral("无法读取文件") + path);

    Clear();
    StoreValue(int(Col::object_key), NewGuidText());
    StoreValue(int(Col::cFileName), info.fileName());
    StoreValue(int(Col::cOperatorID), CurrentOperator(Connection()).personKey);
    try {
        TTransactionGuard guard(Connection());
        Insert();
        // The bytes go into the row just made, in the same transaction: a row without its
        // contents is never left behind, and a write that reaches no row is a failure.
        const int written = ExecSql(QStringLiteral("UPDATE TFiles SET object_Data = :data WHERE object_id = :id"),
                                    {{QStringLiteral("data"), bytes}, {QStringLiteral("id"), ID()}});
        if (written != 1)
            throw EDataError(EDataError::Category::Other, QStringLiteral("附件文件内容没有写入数据库。"));
        if (!guard.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("附件文件没有保存，事务已回滚。"));
    } catch (...) {
        SetID(-1);
        throw;
    }
    WriteLog(QStringLiteral("附件文件新增 ID(%1)").arg(ID()));
    return ID();
}

QString TFile::ExtractToTemp()
{
    // The name and the bytes are read apart: the bytes come as they are stored, never through
    // the text a driver makes of them, a piece at a time as they are compared or written out.
    OpenSql(QStringLiteral("SELECT object_key, cFileName FROM TFiles WHERE object_id = :id"), {{QStringLiteral("id"), ID()}});
    TClientDataSet *ds = DataSet();
    if (ds->Eof()) {
        ds->Close();
        throw EAppError(QStringLiteral("附件文件已不存在。"));
    }
    const QString key = ds->FieldByName(QStringLiteral("object_key")).AsString().trimmed();
    const QString storedName = ds->FieldByName(QStringLiteral("cFileName")).AsString().trimmed();
    ds->Close();
    if (!isGuidText(key))
        throw EAppError(QStringLiteral("附件文件的标识无效，不能打开。"));
    const auto readBytes = [&](const TClientDataSet::TBytesSink &sink) {
        const std::optional<qint64> read =
            ds->ReadBytes(QStringLiteral("TFiles"), QStringLiteral("object_Data"), QStringLiteral("object_id"), ID(), sink);
        if (!read)
            throw EAppError(QStringLiteral("附件文件已不存在。"));
        return *read;
    };

    const auto [base, extension] = splitExtension(TAppPaths::SafeBaseName(storedName));
    const QDir folder(TAppPaths::TempDir());
    const QString path = folder.filePath(tempFileName(base, key, extension));
    // Whatever the stored name held, the file is written directly into the temp folder.
    if (QFileInfo(path).absolutePath() != QFileInfo(folder.absolutePath()).absoluteFilePath())
        throw EAppError(QStringLiteral("附件文件名无效，不能打开。"));

    // A copy is reused only when it still holds the stored bytes: a viewer may have saved into it.
    const QFileInfo existing(path);
    if (existing.isFile() && !existing.isSymLink()) {
        QFile copy(path);
        if (copy.open(QIODevice::ReadOnly)) {
            bool same = true;
            const qint64 read = readBytes([&](QByteArrayView piece, qint64 size) {
                const QByteArray held = copy.read(piece.size());
                same = size == copy.size() && held.size() == piece.size()
                    && std::memcmp(held.constData(), piece.data(), size_t(piece.size())) == 0;
                return same;
            });
            if (same && read == copy.size())
                return path;
        }
    }
    if (existing.exists() || existing.isSymLink())
        QFile::remove(path);
    QFile out(path);
    // A new file only (no link followed), readable and writable by the user alone.
    bool written = out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        if (written)
            readBytes([&](QByteArrayView piece, qint64) {
                written = out.write(piece.data(), piece.size()) == piece.size();
                return written;
            });
    } catch (...) {
        out.close();
        QFile::remove(path);
        throw;
    }
    if (!written || !out.flush()) {
        out.close();
        QFile::remove(path);
        throw EAppError(QStringLiteral("无法写入临时文件") + QFileInfo(path).fileName());
    }
    out.close();
    return path;
}

// ---------------------------------------------------------------- TKnowledge

TKnowledge::TKnowledge()
{
    Clear();
}

TKnowledge::~TKnowledge() = default;

void TKnowledge::Clear()
{
    Tdb_Knowledge::Clear();
    m_contentKept = false;
}

void TKnowledge::Load()
{
    LoadFirst(kKnowledgeSelect + QStringLiteral("WHERE TKnowledge.cID = :id"), {{QStringLiteral("id"), ID()}});
}

QString TKnowledge::LoadSQL() const
{
    return kKnowledgeSelect + QStringLiteral("WHERE TKnowledge.cID = ") + QString::number(ID());
}

void TKnowledge::CheckContent() const
{
    // A body the article could not be shown with is not stored: the editor checks each paste,
    // but pastes and typing together can grow a body past a cap, which every later opening
    // would then refuse.
    if (const QString problem = m_contentKept ? QString() : TSafeTextDocument::Check(cContent()); !problem.isEmpty()) {
        if (TTextMeasure::IsHelperFailure(problem))
            throw EAppError(QStringLiteral("无法检查营养知识内容能否安全显示，未保存：%1，请联系系统管理员。").arg(problem));
        throw EAppError(QStringLiteral("营养知识内容超出可显示的上限，未保存：%1。").arg(problem));
    }
}

template <typename F>
void TKnowledge::saveWith(F &&writes)
{
    CheckContent();
    // A retry after a rollback must insert again: the key a rolled-back insert gave names no row.
    const TState before = SaveState();
    try {
        TTransactionGuard guard(Connection());
        writes();
        if (!guard.Commit())
            throw EDataError(EDataError::Category::Other, QStringLiteral("营养知识信息没有保存，事务已回滚。"));
    } catch (...) {
        RestoreState(before);
        // The attachment object follows on its next use (it holds a row that may be gone).
        if (m_file && m_file->ID() != cFileID())
            m_file->Clear();
        throw;
    }
}

void TKnowledge::Save()
{
    const bool inserting = ID() < 0;
    saveWith([this, inserting] {
        if (inserting) {
            Insert();
            if (ID() <= 0)
                throw EDataError(EDataError::Category::Other, QStringLiteral("营养知识信息没有得到新的编号。"));
        } else if (m_contentKept) {
            if (Modified())
                WriteRow({int(Col::cContent)});
        } else {
            Update();
        }
    });
    WriteLog(QStringLiteral("营养知识信息%1 ID(%2)").arg(inserting ? QStringLiteral("新增") : QStringLiteral("修改")).arg(ID()));
}

void TKnowledge::AttachFile(const QString &path)
{
    saveWith([this, &path] {
        SetFileID(GetFile()->StoreFile(path));
        Save();
    });
}

void TKnowledge::RemoveFile()
{
    saveWith([this] {
        SetFileID(-1);
        Save();
    });
}

TFile *TKnowledge::GetFile()
{
    return RetargetFile(m_file, Connection(), cFileID());
}

TFile *RetargetFile(std::unique_ptr<TFile> &file, TClientConnection *connection, int fileID)
{
    if (!file)
        file = NewConnectedObject<TFile>(connection);
    if (fileID <= 0) {
        if (file->ID() > 0)
            file->Clear();
    } else if (file->ID() != fileID) {
        file->Clear();
        file->SetID(fileID);
        file->Load();
    }
    return file.get();
}
