#pragma once
// The named objects a report band holds. Geometry is in millimetres relative to the band's top
// left corner; the engine copies an object each time its band is shown, so a build hook may change
// an object's text or fill between two showings without touching what is already laid out.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>

namespace vessar::report {

class CrossTab;

enum class ObjectKind { Memo, Picture, Shape, Line, Barcode, CrossTab, Chart };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// Which sides of an object carry a frame line.
struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    QColor color = Qt::black;
    double width = 0.2; // mm

    static Frame all(double width = 0.2, QColor color = Qt::black) { return {true, true, true, true, color, width}; }
    bool any() const { return left || top || right || bottom; }
};

struct ReportObject {
    explicit ReportObject(ObjectKind k) : kind(k) {}
    virtual ~ReportObject() = default;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    ObjectKind kind;
    QString name;
    QRectF rect; // mm, relative to the band
    bool visible = true;
    QColor fill;  // invalid: transparent
    Frame frame;
};

// Which memo a total adds up and over what span: the page, the whole report, or the group opened
// by the last GroupHeader band shown (a group footer's total).
enum class TotalScope { None, Page, Report, Group };
// What a total makes of the memos it adds up: the sum of their numbers, or how many printed.
enum class TotalFunction { Sum, Count };

// A text block. Texts may hold [name] variables answered by the report's value callback, and the
// page tokens [Page#], [TotalPages#] and [(Now)]. With markup on, <b>, <i>, <u> and <br> format
// the text and &lt; &gt; &amp; stand for their characters.
struct Memo : ReportObject {
    Memo() : ReportObject(ObjectKind::Memo) {}
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Memo>(*this); }

    QString text;
    QFont font = defaultFont();
    QColor textColor = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    int rotation = 0;       // 0, 90, 180 or 270 degrees, counter-clockwise
    bool literal = false;   // the text prints as it stands, no variables
    bool markup = false;    // <b> and friends format the text
    bool stretch = false;   // grows downwards to hold its text (and makes its band grow)
    double padding = 0.5;   // mm between frame and text
    // A total: the sum of the numeric texts that the memo named totalOf printed (or their count),
    // per page, per group or over the whole report, put in place of [Total#] in this memo's text.
    QString totalOf;
    TotalScope totalScope = TotalScope::None;
    TotalFunction totalFunction = TotalFunction::Sum;

    // "Arial" of the reports; Liberation Sans has the same metrics where Arial is missing.
    static QFont defaultFont(double pixelHeight = 13, bool bold = false);
};

struct Picture : ReportObject {
    Picture() : ReportObject(ObjectKind::Picture) {}
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Picture>(*this); }
    QImage image;
    bool keepAspect = true;
    bool center = true;
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };

struct Shape : ReportObject {
    Shape() : ReportObject(ObjectKind::Shape) {}
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Shape>(*this); }
    ShapeKind shape = ShapeKind::Rectangle;
    QColor lineColor = Qt::black;
    double lineWidth = 0.2; // mm; 0 draws no outline
};

// A straight line from the rect's top left corner to its bottom right one (a zero width or height
// gives a vertical or horizontal line).
struct Line : ReportObject {
    Line() : ReportObject(ObjectKind::Line) {}
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Line>(*this); }
    QColor lineColor = Qt::black;
    double lineWidth = 0.2;
};

enum class BarcodeType { Ean13, Code128, Code39, Interleaved2of5, QrCode };

struct Barcode : ReportObject {
    Barcode() : ReportObject(ObjectKind::Barcode) {}
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<Barcode>(*this); }
    BarcodeType type = BarcodeType::Code128;
    QString text;
    bool showText = true;
    int rotation = 0;
};

// The cross-tab object; its data and look live in CrossTab (crosstab.h).
struct CrossTabObject : ReportObject {
    CrossTabObject();
    ~CrossTabObject() override;
    CrossTabObject(const CrossTabObject& other);
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<CrossTabObject>(*this); }
    std::shared_ptr<CrossTab> crossTab; // shared between copies: the data are filled once per build
};

} // namespace vessar::report
