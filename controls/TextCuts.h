#pragma once
// A large change of an editor's text put in place a piece at a time.
//
// The old and the new text are cut together where what comes before a cut
// in the one became what comes before it in the other: new[0, to) took the
// place of old[0, from). Each piece between two cuts goes in as one removal
// and one insertion, however many changes it holds, and a piece that is the
// same in both is left alone. Put in place from the first piece to the last,
// each at the positions the new text has before it and the old one after.
//
// Texts are in the editor form (see EditorText.h). The functions on texts
// run on any thread; PutPieces on the document's thread.

#include <cstddef>
#include <vector>

#include <QString>
#include <QStringView>

class QTextDocument;

// A cut: old[0, from) became new[0, to). same says that the piece ending at
// this cut is the same in both texts.
struct TextCut {
  qsizetype from = 0;
  qsizetype to = 0;
  bool same = false;
};

// One change of a text: [position, position + length) becomes text.
struct TextChange {
  qsizetype position = 0;
  qsizetype length = 0;
  QString text;
};

// text with every change made; changes in text order, none overlapping
// another.
QString ChangedText(QStringView text, const std::vector<TextChange>& changes);

// Cuts for text and ChangedText(text, changes): each changed piece runs from
// the start of a change to the end of the last one that follows it on the
// same line with at most join characters before it; the stretches between
// are same pieces. Pieces within lines leave the lines, and so the
// document's blocks, as they are: replacing whole lines would make the
// document hold the whole text again for its undo, and record a step for
// every line. The last cut is the two ends.
std::vector<TextCut> ChangeCuts(QStringView text, const std::vector<TextChange>& changes, qsizetype join);

// Where position in the old text is in the new one: a position inside a
// change, or at its end, lands after its new text; any other keeps its place
// in the text around it.
qsizetype ChangedPosition(const std::vector<TextChange>& changes, qsizetype position);

// Puts the pieces of changed that follow cut next (cuts[next - 1], or the
// start when next is 0) in place in document, as one edit block, until the
// last is in or budgetMs have passed after one; next moves past them. The
// document holds changed up to the cut before next and the old text after
// it. True when the last piece is in place.
bool PutPieces(QTextDocument* document, QStringView changed, const std::vector<TextCut>& cuts, std::size_t& next,
               qint64 budgetMs);
