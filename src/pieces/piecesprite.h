// SPDX-License-Identifier: MIT
// The seven piece sprites: small controls that draw one piece in one of its
// rotation forms and know nothing of the board or of their own place.
//
// A sprite owns named squares (Shape1 to Shape9, which numbers exist differs
// per control) on a local grid of the well's cells, column c from the left and
// row r from the top: rows grow downwards here, unlike board rows. A square is
// only shown or hidden, never moved or recoloured; only shown squares paint.
#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <array>
#include <cstdint>

namespace pieces {

struct Square {
    std::int8_t nShape; // 1 to 9: the square is ShapeN
    std::int8_t nCol;
    std::int8_t nRow;
};

// What tells one sprite control from another.
struct SpriteDesign {
    const char* cControl; // "ctlLine", "ctlBlock", ...
    std::int8_t nType;    // the piece type it draws, 1 to 7
    int nWidth, nHeight;  // design size in twips
    std::int8_t nSquares;
    std::array<Square, 9> aSquares;
    // The squares shown in each form, as many forms as the piece table gives the type.
    std::array<std::array<std::int8_t, 4>, 4> aForms;
};

// Assistive tools do not see sprites: a piece is a picture with nothing to read.
class PieceSprite : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("kqSeen", "Not")
public:
    PieceSprite(const SpriteDesign& design, const QString& cName, QWidget* parent);

    // Current rotation form, 1 to 4 (1 or 2 for two-form pieces). The host
    // may read and write it.
    std::int16_t nForm = 1;

    // Turns one form forward: a quarter turn clockwise for four-form pieces,
    // a switch between the two forms for the others. The square does nothing.
    void ButA();
    // Back to form 1.
    void FormOne();

    int pieceType() const { return tDesign.nType; }
    QColor fillColour() const;
    // The rectangle around the squares shown now, in pixels: all the sprite paints.
    QRect shownRect() const { return rShownBounds; }
    // The local cells (column, row) of the squares shown now.
    std::vector<QPoint> shownCells() const;
    bool isSquareShown(int nShape) const { return bShown.at(static_cast<std::size_t>(nShape)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showForm(int nFormToShow);

    const SpriteDesign& tDesign;    // the control's table: its squares and forms
    std::array<bool, 10> bShown {}; // by square number; 0 unused
    std::vector<QRect> aShownRects; // the shown squares in pixels, for painting
    QRect rShownBounds;
};

// The seven controls, by their names.
class ctlLine final : public PieceSprite {
public:
    ctlLine(const QString& cName, QWidget* parent);
};
class ctlBlock final : public PieceSprite {
public:
    ctlBlock(const QString& cName, QWidget* parent);
};
class ctlT final : public PieceSprite {
public:
    ctlT(const QString& cName, QWidget* parent);
};
class ctl1 final : public PieceSprite {
public:
    ctl1(const QString& cName, QWidget* parent);
};
class ctl7 final : public PieceSprite {
public:
    ctl7(const QString& cName, QWidget* parent);
};
class ctlZ final : public PieceSprite {
public:
    ctlZ(const QString& cName, QWidget* parent);
};
class ctlS final : public PieceSprite {
public:
    ctlS(const QString& cName, QWidget* parent);
};

// Makes the sprite of a piece type (1 to 7) at its design size.
PieceSprite* makeSprite(int nType, const QString& cName, QWidget* parent);

// The control name of a type ("ctlLine" for 1 ... "ctlS" for 7).
const char* controlName(int nType);

} // namespace pieces
