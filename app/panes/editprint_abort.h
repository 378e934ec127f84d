// The print job's abort dialog: made when a job starts, destroyed when it ends; its Cancel button
// sets the job's abort flag, which AbortProc reports.
#pragma once

#include "platform/types.h"

class QWidget;

// A new modeless abort dialog over the owner's window (kept as the running job's); NULL when one
// exists already.
QWidget* RtfCreateAbortDialog(QWidget* owner);
// Destroys the running job's abort dialog and forgets it.
void RtfDestroyAbortDialog();
// Clears the abort flag at the start of a job.
void RtfClearAbort();
