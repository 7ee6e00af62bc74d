#pragma once

#include "uTReportDesign.h"
#include "uTReportEngine.h"

#include <QDialog>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;
class TReportPageView;
class TDesignEdit;

//! What is selected in the designer: the page (band -1), a band (object -1) or an object.
struct TDesignSelection
{
    int band = -1;
    int object = -1;
    bool operator==(const TDesignSelection &o) const = default;
};

//! The page of a template as the designer draws it: the bands one under the other, each under a
//! caption strip, their objects where they print. Objects are moved and resized with the mouse
//! (or moved with the arrow keys), bands made higher or lower by their bottom edge; positions and
//! sizes snap to the grid while snapping is on. A dragged object dropped over another band moves
//! into it.
class TReportDesignCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit TReportDesignCanvas(QWidget *parent = nullptr);

    //! The template drawn and changed (not owned).
    void SetTemplate(TReportTemplate *report);
    void SetSelection(const TDesignSelection &selection);
    TDesignSelection Selection() const { return m_selection; }
    void SetSnap(bool snap) { m_snap = snap; }
    bool Snap() const { return m_snap; }
    //! The grid step, millimetres.
    double GridStep() const { return m_grid; }
    double PixelsPerMm() const { return m_scale; }
    //! The zoom: pixels per millimetre.
    void SetPixelsPerMm(double scale);
    //! Where a band's printing area starts on the canvas, in pixels (its caption is above it).
    int BandTop(int band) const;
    //! An object's rectangle on the canvas, in pixels.
    QRectF ObjectRect(int band, int object) const;
    //! The band whose area (caption included) holds a canvas height; -1 when none.
    int BandAt(double y) const;
    //! Refits the canvas to the template after a change made elsewhere.
    void TemplateChanged();
    //! What the last change by the mouse or the keys did, as the undo list names it.
    QString EditCaption() const { return m_editCaption; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void SelectionChanged();
    //! The template changed under the mouse or the keys; final is false while a drag goes on.
    void Edited(bool final);
    void DeleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum Edge { EdgeLeft = 1, EdgeTop = 2, EdgeRight = 4, EdgeBottom = 8 };
    //! The edges a handle of the selected object moves (0: none under the point).
    int handleAt(const QPointF &p) const;
    QList<QRectF> handleRects(const QRectF &r) const;
    double snapped(double mm) const;
    double pageLeft() const;
    void relayout();
    //! Grows the selected object's band to hold the object.
    void growBandToHold(const TDesignSelection &selection);

    TReportTemplate *m_template = nullptr;
    TDesignSelection m_selection;
    bool m_snap = true;
    double m_grid = 1.0;
    double m_scale = 3.0;
    std::vector<int> m_bandTops; // top of each band's caption strip
    int m_height = 0;

    enum class Drag { None, Move, Resize, BandHeight };
    Drag m_drag = Drag::None;
    int m_dragEdges = 0;
    int m_dragBand = -1;
    QPointF m_pressPos;
    QRectF m_startRect;
    double m_startHeight = 0;
    bool m_moved = false;
    QString m_editCaption;
};

//! The report designer: the bands and objects of a template as a tree and on a page canvas, the
//! properties of what is selected (position, size, text, font, alignment, frame, format, group
//! condition, page size and margins), the fields of the report's open datasets and its variables
//! (a double click puts "[field]" into the text being edited, or a new field into the selected
//! band), an expression check that names where an expression is wrong, a preview laid out by
//! the report engine over the same rows, and the template's XML. Every change of the template
//! is one step of an undo list (a drag on the canvas is one step, typing into one field is one).
class TfmReportDesigner : public QDialog
{
    Q_OBJECT

public:
    //! The engine gives the template, the datasets and the variables; save keeps a design (it
    //! asks the operator where).
    TfmReportDesigner(TReportEngine &engine, const QString &caption, TReportDesigner::SaveHandler save, QWidget *parent = nullptr);
    ~TfmReportDesigner() override;
    //! The report's SQL: the field list spells the names as it does.
    void SetQueryText(const QString &sql);

    const TReportTemplate &Template() const { return m_template; }
    //! Changed since opened or last stored in the database: the undo list is not where it was then.
    bool IsModified() const;
    QUndoStack *UndoStack() const { return m_undo; }
    TReportDesignCanvas *Canvas() const { return m_canvas; }
    TDesignSelection Selection() const { return m_canvas->Selection(); }
    void Select(const TDesignSelection &selection);

    //! Reads every expression over the datasets; answers the problem, with where it is, after
    //! selecting the object and placing the caret at the character (empty when all read).
    QString CheckExpressions();
    //! The save of the tool bar: the check, then the save handler's question.
    TDesignSaveResult Save();
    //! Adds a band of the type (in the order the page prints them) and selects it.
    void AddBand(TBandType type);
    //! Adds an object to the selected band (or the band of the selected object) and selects it.
    void AddObject(TObjectKind kind, const QString &text = QString());
    void DeleteSelected();
    //! Moves the selected band or object one place up (-1) or down (1) in its list.
    void MoveSelected(int step);
    //! What a double click on a field or variable of the list does.
    void InsertField(const QString &name);
    //! Lays the template out for the preview tab; answers the problem (empty when it printed).
    QString RefreshPreview();
    int PreviewPageCount() const;
    //! Replaces the template by the XML tab's text; false (the template kept) for a text that is
    //! no template.
    bool ApplyXml();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    friend class TDesignEdit;
    void buildUi();
    QWidget *buildPageProperties();
    QWidget *buildBandProperties();
    QWidget *buildObjectProperties();
    void fillFieldList();
    void rebuildTree();
    void fillProperties();
    //! The label sheet's fields are open to typing while 按标签打印 is ticked.
    void enableLabelFields(bool on);
    //! typing: the control being typed into; its keystrokes on one object make one undo step.
    void readProperties(const QWidget *typing = nullptr);
    //! After a change of the template: the undo step (once final), the status, the preview and
    //! the XML tab.
    void edited(const QString &what, bool final = true, const QWidget *typing = nullptr);
    //! Puts back a template from the undo list, and the selection that went with it.
    void restore(const TReportTemplate &t, const TDesignSelection &selection);
    void showSelection(const TDesignSelection &selection);
    void selectInTree();
    void treeSelectionChanged();
    void paperChanged();
    bool mayClose();
    TReportBand *selectedBand();
    TReportObject *selectedObject();
    QString uniqueObjectName(TObjectKind kind) const;

    TReportEngine &m_engine;
    TReportDesigner::SaveHandler m_save;
    QString m_queryText;
    TReportTemplate m_template;
    //! The template as the last undo step left it, and what was selected then.
    TReportTemplate m_undoBase;
    TDesignSelection m_undoSelection;
    QUndoStack *m_undo = nullptr;
    bool m_filling = false;
    bool m_closing = false;

    QTreeWidget *tvObjects = nullptr;
    QTreeWidget *lvFields = nullptr;
    QTabWidget *tabMain = nullptr;
    QScrollArea *sbCanvas = nullptr;
    TReportDesignCanvas *m_canvas = nullptr;
    TReportPageView *m_pageView = nullptr;
    QLabel *lblPreview = nullptr;
    QPlainTextEdit *edtXml = nullptr;
    QLabel *lblStatus = nullptr;
    QStackedWidget *stProperties = nullptr;
    QCheckBox *chkSnap = nullptr;
    QTimer *m_previewTimer = nullptr;
    std::optional<TPreparedReport> m_prepared;

    // Page
    QComboBox *cboPaper = nullptr;
    QComboBox *cboOrientation = nullptr;
    QDoubleSpinBox *edtPageWidth = nullptr, *edtPageHeight = nullptr;
    QDoubleSpinBox *edtMarginLeft = nullptr, *edtMarginTop = nullptr, *edtMarginRight = nullptr, *edtMarginBottom = nullptr;
    QCheckBox *chkLabels = nullptr;
    QDoubleSpinBox *edtLabelWidth = nullptr, *edtLabelHeight = nullptr, *edtLabelColumnGap = nullptr, *edtLabelRowGap = nullptr;
    QSpinBox *edtLabelColumns = nullptr, *edtLabelRows = nullptr;
    QComboBox *cboLabelOrder = nullptr;
    // Band
    QComboBox *cboBandType = nullptr;
    QLineEdit *edtBandName = nullptr;
    QDoubleSpinBox *edtBandHeight = nullptr;
    QComboBox *cboBandDataSet = nullptr;
    QLineEdit *edtGroupCondition = nullptr;
    QLineEdit *edtGroupName = nullptr;
    QLineEdit *edtMasterField = nullptr, *edtDetailField = nullptr;
    QCheckBox *chkNewPage = nullptr, *chkReprint = nullptr, *chkFirstPage = nullptr;
    // Object
    QLabel *lblObjectKind = nullptr;
    QLineEdit *edtObjectName = nullptr;
    QDoubleSpinBox *edtLeft = nullptr, *edtTop = nullptr, *edtWidth = nullptr, *edtHeight = nullptr;
    QPlainTextEdit *edtText = nullptr;
    QLineEdit *edtFormat = nullptr;
    QComboBox *cboFont = nullptr;
    QDoubleSpinBox *edtFontSize = nullptr;
    QCheckBox *chkBold = nullptr, *chkItalic = nullptr, *chkUnderline = nullptr;
    QComboBox *cboHAlign = nullptr, *cboVAlign = nullptr;
    QCheckBox *chkFrameLeft = nullptr, *chkFrameTop = nullptr, *chkFrameRight = nullptr, *chkFrameBottom = nullptr;
    QDoubleSpinBox *edtFrameWidth = nullptr;
    QCheckBox *chkWordWrap = nullptr, *chkStretch = nullptr;
};

//! The report designer as the reports' designer (TReportDesigner): the dialog above, and the file
//! dialog for a template saved as a file.
class TReportDesignerWindows : public TReportDesigner
{
public:
    void Design(TReportEngine &report, const QString &caption, const SaveHandler &save, const QString &queryText) override;
    QString ChooseTemplateFile(const QString &caption, const QString &suggestedName) override;
};

//! Installs the designer windows (the program calls it at start-up, with the preview).
void InstallReportDesignerWindows();
