// Everything a form of the program needs from the form layer, in one include.
#pragma once

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Design.h"
#include "ui/Form.h"
#include "ui/Image.h"
#include "ui/Menu.h"
#include "ui/MovieHost.h"
#include "ui/Timer.h"
#include "ui/TrayIcon.h"
