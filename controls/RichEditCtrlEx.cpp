/*
 * Adds no behaviour of its own beyond the line-numbered editor base.
 */
#include "controls/RichEditCtrlEx.h"

CRichEditCtrlEx::CRichEditCtrlEx(QWidget* parent) : LineNumberedEdit(parent) {}

CRichEditCtrlEx::~CRichEditCtrlEx() = default;
