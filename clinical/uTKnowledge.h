#pragma once

// The knowledge base: articles (a title and a rich-text body stored as Qt HTML, pictures embedded
// as PNG data) and the one attached file each article may carry, stored with its bytes.

#include "uTdb_File.h"
#include "uTdb_Knowledge.h"

#include <memory>

namespace uTKnowledge {
//! Files larger than this are refused as attachments: the whole file travels through memory and
//! into one database value.
inline constexpr qint64 kMaxAttachmentBytes = 50LL * 1024 * 1024;
//! The knowledge category tree (BaseInfoTree.cTypeID) and its node kinds.
inline constexpr int kTreeType = 7;
inline constexpr int kCategoryNode = 1;
inline constexpr int kArticleNode = 2;
//! The caption of the tree's (unstored) root.
QString TreeRootCaption();
//! The refusal of a file above the attachment limit.
QString TooLargeText(const QString &fileName);
} // namespace uTKnowledge

//! One stored file of table TFiles. Its contents never live in the object's fields: they go from
//! the disk into the row and from the row onto the disk.
class TFile : public Tdb_File
{
public:
    TFile();

    //! Stores a file of the disk as a new row, the row and its bytes in one transaction, and
    //! answers the new key. Raises EAppError "找不到文件" + path for a path that is not a regular
    //! file, the size refusal above kMaxAttachmentBytes, and EDataError when the row or its bytes
    //! could not be written; nothing is stored then and the ID is -1.
    int StoreFile(const QString &path);
    //! Writes the contents of the row with the current ID into the user's private temp folder as
    //! "name(GUID).ext" and answers its path. A file already there with the stored size is reused;
    //! any other is written again (owner read/write only, never executable). The name comes from
    //! the stored file name reduced to a safe base name and a key that must read as a GUID, so the
    //! path always lies inside the temp folder. Raises EAppError when the row is gone, its key is
    //! not a GUID or the file cannot be written.
    QString ExtractToTemp();
    //! Opens the object's dataset on the whole row, contents included (closed first when open).
    void OpenRecord();
};

//! One knowledge article with the display names of its creator and last editor and its
//! attachment object.
class TKnowledge : public Tdb_Knowledge
{
public:
    TKnowledge();
    ~TKnowledge() override;

    //! Reads the row of the ID with the creator's and editor's display names; no row: ID -1.
    void Load() override;
    //! The query the "Knowledge" report prints: the article of the current ID with its creator's
    //! and editor's names. The report layer runs it as it stands: the only value in it is the key.
    QString LoadSQL() const;

    //! Inserts a new article (an insert that yields no key raises) or updates a stored one, in one
    //! transaction with whatever the caller already began; on failure the article is as before.
    void Save();
    //! Stores the file and points the article at it, then saves the article: all in one
    //! transaction. On failure nothing is stored and the article keeps its previous attachment.
    void AttachFile(const QString &path);
    //! The article no longer points at its file (cFileID -1) and is saved; the file row stays.
    void RemoveFile();

    //! Whether saves leave the stored body as it is, neither checked nor written: the editor
    //! could not show it, so what the editor holds is not the article. Cleared by Clear.
    bool ContentKept() const { return m_contentKept; }
    void SetContentKept(bool kept) { m_contentKept = kept; }
    //! Raises, with the sentence that says why, when the body to be saved could not be shown (a
    //! cap passed, or the layout helper failed); a kept body is not checked. Every save checks
    //! first; a caller that checks before its transaction begins (where the check may wait with
    //! the window painting) leaves the save a verdict known at once.
    void CheckContent() const;
    void Clear() override;

    //! True when cFileID names a stored file (keys start at 1).
    bool HasFile() const { return cFileID() > 0; }
    //! The attachment object, owned by the article: made on first use, then loaded again whenever
    //! cFileID names another file; without an attachment it is empty with ID -1.
    TFile *GetFile();

private:
    //! Runs the writes in one transaction; on failure the article gets back what it held.
    template <typename F>
    void saveWith(F &&writes);

    std::unique_ptr<TFile> m_file;
    bool m_contentKept = false;
};

//! The attachment object of a record that points at a file by key: made on first use and loaded
//! again when the key changes; empty (ID -1) when the key names no file.
TFile *RetargetFile(std::unique_ptr<TFile> &file, TClientConnection *connection, int fileID);
