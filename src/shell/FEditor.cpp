#include "shell/FEditor.h"
