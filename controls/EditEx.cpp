/*
 * Left text margin is the gutter's width, or 2 pixels without a gutter; right margin is 2.
 */
#include "controls/EditEx.h"

CEditEx::CEditEx(QWidget* parent) : LineNumberedEdit(parent) {}

CEditEx::~CEditEx() = default;

QMargins CEditEx::TextMargins(int gutterWidth) const { return {gutterWidth > 0 ? gutterWidth : 2, 0, 2, 0}; }
