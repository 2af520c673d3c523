// The controls as the rest of the layer sees them: their classes, made once
// per program, and the questions the dialog manager and the soft-key bar ask.
#pragma once

#include "handset/handset.h"

namespace handset::ui {

// Registers "static", "edit", "button", "listbox", "msctls_updown32",
// "SysListView32" and "SysTreeView32" in this program when they are missing.
void EnsureControlClasses();

// Controls that keep up and down for their own selection: a plain list box
// (not a spinner), a list view, a tree view.
bool ControlKeepsUpDown(HWND control);
bool IsEditControl(HWND control);

// An up-down control with UDS_AUTOBUDDY buddies the control made just before
// it: a list box there becomes a spinner.
void MakeSpinner(HWND listBox, HWND upDown);
// The list box's up-down control, if it is a spinner.
HWND SpinnerUpDown(HWND listBox);
// Per kind, for ControlKeepsUpDown.
bool ListBoxKeepsUpDown(HWND control);
// A plain list box whose selection cannot move that way (at its first or last
// entry, or empty): up and down then move the dialog's focus on.
bool ListBoxAtEdge(HWND control, bool up);
bool IsListView(HWND control);
bool IsTreeView(HWND control);
// The up-down's side of a spinner change: the notification to the dialog;
// true when the dialog vetoed it.
bool UpDownVetoes(HWND upDown, int position, int delta);

// Each control's window procedure.
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK UpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);

} // namespace handset::ui
