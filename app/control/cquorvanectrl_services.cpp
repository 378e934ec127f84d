// Operations of the control that its commands, tables, popups and the document pane bring.
#include "app/control/cquorvanectrl.h"

