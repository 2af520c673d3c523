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

// An up-down control buddies the control made just before it in a template:
// that list box becomes a spinner.
void AttachUpDownBuddy(HWND upDown, HWND buddy);
// The list box's up-down control, if it is a spinner.
HWND SpinnerUpDown(HWND listBox);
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
