#pragma once

#include <QStringList>
#include <QTextEdit>

#include <functional>

class QImage;
struct TPictureLoad;

//! A rich-text editor whose text is kept as Qt HTML with its pictures inside it: a picture that is
//! pasted, dropped or inserted from a file goes into the HTML as PNG data, so it is saved,
//! reloaded and printed with the text (a picture the editor merely holds as a resource would be
//! lost on saving). Pictures are scaled down to kMaxPictureWidth pixels and until their data is
//! at most kMaxPictureBytes; pasted HTML keeps only pictures it can embed. A picture is inserted
//! only within what the article's pictures leave of the budgets its save holds them to, scaled
//! down to fit when it can still show at its size, refused otherwise, the operator told either way.
class TvxRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxPictureWidth = 1600;
    static constexpr qint64 kMaxPictureBytes = 2LL * 1024 * 1024;
    //! The width (CSS pixels) a wide picture is shown at in the text; its data keeps the detail.
    static constexpr int kShownWidth = 640;

    explicit TvxRichEdit(QWidget *parent = nullptr);

    //! How LoadContent reads its text: Stored as articles keep it (markup when it looks like
    //! markup, else plain text), Html and Plain as an opened file says.
    enum class Kind { Stored, Html, Plain };
    //! Shows content in a text view through a safe document (installed on first use): only the
    //! pictures the text carries are shown, and a text over a cap is refused, the operator told.
    static bool LoadContent(QTextEdit *edit, const QString &content, Kind kind = Kind::Stored);
    //! As LoadContent, with the check run beside the window's thread: the view stays empty and
    //! says that the text is being checked until the check answers, then shows the text or the
    //! refusal, and shown is called with LoadContent's answer (at once when the answer is known
    //! already). Another text loaded into the view abandons the check, and shown is not called.
    static void LoadContentLater(QTextEdit *edit, const QString &content, const std::function<void(bool)> &shown = {});
    //! Keeps a view of checked text at least as wide as the width the check lays it out at
    //! (TSafeTextDocument::kNarrowestViewPx), and the splitters it is in from folding it away.
    //! LoadContent does it for every view it fills, and keeps the view's scale too (KeepCheckedScale).
    static void KeepCheckedWidth(QTextEdit *edit);
    //! Keeps a view of checked text at the font size it was checked at: Ctrl+wheel, by which Qt
    //! zooms a read-only text, does nothing in it. KeepCheckedWidth does it.
    static void KeepCheckedScale(QTextEdit *edit);

    //! The picture as PNG data scaled to the limits; empty when it cannot be made that small.
    static QByteArray PicturePng(const QImage &image);
    //! The "<img>" of a picture, PNG data inside; empty when the picture cannot be embedded.
    static QString PictureHtml(const QImage &image);
    //! Characters of picture data one paste of markup reads at most: its pictures are decoded
    //! one by one to be scaled or refused, and a paste with more is refused whole.
    static qint64 MaxPastedPictureChars();
    //! Inserts the picture at the caret; false (the operator told) when it cannot be embedded or
    //! the article has no room left for it.
    bool InsertPicture(const QImage &image);
    //! Inserts the picture file at the caret; false (the operator told) when it is no picture or
    //! the article has no room left for it.
    bool InsertPictureFile(const QString &path);

Q_SIGNALS:
    //! Files that are not pictures were dropped or pasted: the form decides what they mean.
    void FilesDropped(const QStringList &paths);
    //! The modification of the document the editor shows changed, that document being the one
    //! handed over when a text arrives whole (LoadContentLater) as well.
    void ModificationChanged(bool modified);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    //! Forwards the modification of the document shown now, and of no other.
    void followDocument();
    void insertHtmlWithPictures(const QString &html);
    bool insertPicture(const QImage &image, const QString &what);
    //! What the pictures of the article take now, those of the selection an insertion replaces
    //! aside.
    TPictureLoad picturesKept() const;
    //! Tells the operator that a picture was left out and why: the picture itself, or the budget
    //! that has no room left; and how many others of the same insertion were scaled down to fit.
    void refusePicture(const QString &what, const QString &why = QString(), int scaled = 0);

    QMetaObject::Connection m_followed;
};
