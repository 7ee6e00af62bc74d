#pragma once

#include "wBaseForm.h"
#include "wUIServicesObject.h"

#include <QTextCharFormat>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TfmKnowledge;
}
class QLabel;
class QMimeData;
class TFile;
class TKnowledge;

//! Shows in the label the icon the desktop gives the file's type, or one drawn with the file's
//! extension when the icon theme has none; a name whose type is unknown leaves the label as it
//! was. True when the picture was set.
bool ShowFileTypeIcon(const QString &fileName, QLabel *image);
//! The attachment area of the knowledge forms: the file's name (underlined, clickable) and its
//! type's icon; without a file (empty name) the text given, clickable only when it adds a file.
void ShowAttachmentArea(QLabel *label, QLabel *image, const QString &fileName, const QString &noFileText,
                        bool linkWithoutFile);
//! Makes the attachment label a link: a left click on it while it is enabled runs the handler,
//! guarded on behalf of the window.
void MakeAttachmentLink(QLabel *label, QWidget *window, std::function<void()> handler);
//! Extracts the attachment into the private temp folder and hands it to the desktop's viewer
//! through the window service's checked opener. Raises EAppError when it cannot be extracted.
void OpenAttachment(TFile *file, QWidget *window);

//! The ruler above the article's body: three markers, first-line indent (FirstInd, at the top),
//! left indent (LeftInd) and right indent (RightInd, both at the bottom). The markers show the
//! indents of the caret's paragraph; dragging one and letting it go reports the new indent.
class TKnowledgeRuler : public QWidget
{
    Q_OBJECT

public:
    enum Marker { FirstInd, LeftInd, RightInd };

    explicit TKnowledgeRuler(QWidget *parent = nullptr);

    //! The text area starts offset pixels from the ruler's left edge and is width pixels wide.
    void SetTextArea(int offset, int width);
    //! The indents of a paragraph in pixels: the first line's from the left edge, the other
    //! lines' from the left edge, and from the right edge.
    void SetIndents(double firstLine, double left, double right);
    //! Where a marker stands, in ruler pixels.
    int MarkerPosition(Marker marker) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    //! A marker was let go: the new indent in pixels (first line and left from the left edge,
    //! right from the right edge).
    void IndentChanged(TKnowledgeRuler::Marker marker, double pixels);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double indentAt(Marker marker, int x) const;

    int m_offset = 0;
    int m_width = 0;
    double m_first = 0;
    double m_left = 0;
    double m_right = 0;
    int m_dragged = -1;
    int m_dragX = 0;
};

//! The editor of one knowledge article: title, rich-text body (fonts, styles, alignment, bullets,
//! line spacing, indents, pictures kept inside the text), its one attachment, and printing by the
//! report "Knowledge". Embedded beside the category tree, or free-standing for one article.
class TfmKnowledge : public TBaseForm, public TUnsavedInput
{
    Q_OBJECT

public:
    //! The tree form's method called after each save with the saved article, inside the save's
    //! transaction (a failure raises and undoes the save).
    using TSavedCallback = std::function<void(TKnowledge *article)>;

    explicit TfmKnowledge(QWidget *owner = nullptr, TSavedCallback saved = {});
    ~TfmKnowledge() override;

    TKnowledge *Knowledge() const { return m_knowledge.get(); }

    //! Loads and shows the article with the key, after the discard check; false when the check
    //! kept the shown article. A key of 0 or below raises the "未选定" error.
    bool ShowKnowledge(int key);
    //! Starts a new, empty article owned by the logged-in operator, after the discard check;
    //! false when the check kept the shown article.
    bool NewKnowledge();
    //! True when the shown article has changes the operator may save and has not saved.
    bool HasUnsavedChanges() const;
    bool HasUnsavedInput() const override { return HasUnsavedChanges(); }

    void InitForm() override;
    void FillControls() override;
    void ReadControls() override;
    //! Saves the article (the add right for a new one, the modify right for a stored one), then
    //! the tree form's callback, in one transaction; "营养知识信息保存成功！" after the commit.
    int SaveRecord(QString &message) override;
    //! Saves first when the operator may; prints a stored article without unsaved changes as it
    //! is stored otherwise.
    int PrintRecord(QString &message) override;
    void ApplyRights() override;
    bool FormKeyDown(QWidget *sender, QKeyEvent *key) override;

    void btnSaveClick();
    void btnPrintClick();
    void lblFileClick();
    void btnFileUpdateClick();
    void btnFileDeleteClick();
    //! Loads a HTML or text file into the body, after the discard check.
    void LoadBodyFile(const QString &path);

    //! Chooses the attachment in place of the file dialog (tests, scripted runs); empty cancels.
    std::function<QString()> ChooseFileHook;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    //! The operator closing the window is asked before unsaved changes are dropped.
    void closeEvent(QCloseEvent *event) override;

private:
    bool saveAllowed() const;
    //! The discard question; true when the operation may go on.
    bool discardCheck();
    void fillAttachmentArea();
    //! Withholds the body while it is being checked, as a refused body is withheld.
    void showBodyChecking();
    //! Shows the body as loaded, or, when the editor refused to show it (shown false), says so
    //! beside the empty body, which then takes no edit and is kept as stored by every save until
    //! a file replaces it.
    void showBodyLoad(bool shown);
    //! The file a drop onto a withheld body loads: the first local file that is no picture.
    static QString droppedBodyFile(const QMimeData *data);
    //! Saves the article with a change made inside the save's transaction (an attachment stored
    //! or dropped); on failure the article is as it was before.
    int saveArticle(QString &message, const std::function<void()> &change);
    void storeAttachment();
    //! The attachment chosen by the operator; empty when cancelled.
    QString chooseAttachment();

    // Rich-text editing.
    void fileOpen();
    void insertPicture();
    void selectionChange();
    void richEditChange();
    void actionListUpdate();
    void mergeFormat(const QTextCharFormat &format);
    void selectFont();
    void bgColorClick();
    void alignButtonClick(int tag);
    void bulletsButtonClick(bool on);
    void lineSpacingChange(int index);
    void rulerIndentChanged(TKnowledgeRuler::Marker marker, double pixels);
    void layoutRuler();

    std::unique_ptr<Ui::TfmKnowledge> ui;
    //! The application-wide key filter sees events before the controls exist.
    bool m_ready = false;
    std::unique_ptr<TKnowledge> m_knowledge;
    TSavedCallback m_saved;
    bool m_updating = false;
    //! Whether the clipboard holds what the article can take, asked once and again only when the
    //! clipboard changes: on X each question is several round trips to the server, and the buttons
    //! are brought up to date at every move of the cursor. First asked after the form's first
    //! paint, which the opening does not make wait for the server.
    std::optional<bool> m_pastable;
    bool m_painted = false;
};
