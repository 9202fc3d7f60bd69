// Unit2: the promotional poster window. A plain sizeable window showing the
// poster, scaled to fit with its proportions kept. Nothing in the program
// shows it: its two triggers on the clock window ship switched off.
#pragma once

#include "ui/Design.h"
#include "ui/Form.h"
#include "ui/Image.h"

class TForm2 : public ui::Form {
public:
    static const ui::Design<TForm2> kDesign;

    ui::Image Image1;
};

extern TForm2* Form2;
