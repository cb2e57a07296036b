#pragma once
// The refusal beep (a click on a canvas of another modal level, a greyed key equivalent).
void QuorlBeep_();
