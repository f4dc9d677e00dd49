// Names of the two options dialog templates and the ids of the controls that
// their dialog procedures work with.
#pragma once

namespace sepfmt::formats {

inline constexpr char CharSepOptionsTemplateName[] = "CharSepOptions";
inline constexpr char FmtOptDlgTemplateName[] = "FmtOptDlg";

// CharSepOptions: the two edit fields.
inline constexpr int SeparatorFieldId = 1000;
inline constexpr int QuoteFieldId = 1001;

// FmtOptDlg: the two check boxes.
inline constexpr int SameNumberFormatsBoxId = 101;
inline constexpr int SameDateFormatsBoxId = 102;

}  // namespace sepfmt::formats
