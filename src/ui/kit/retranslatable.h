#pragma once

class QWidget;

namespace savdix {

// A widget that shows texts of the chosen language. When the language changes the application
// root keeps every screen as it is and asks each such widget to fetch its texts again with L::t.
class Retranslatable {
public:
    virtual ~Retranslatable() = default;
    virtual void retranslate() = 0;
};

// Calls retranslate() on `root` and on every widget inside it that is Retranslatable, parents
// before children. A widget that forwards to its children itself would be asked twice; none
// needs to, since every descendant is reached here.
void retranslateTree(QWidget* root);

}  // namespace savdix
