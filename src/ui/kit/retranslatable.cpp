#include "ui/kit/retranslatable.h"

#include <QPointer>
#include <QWidget>

namespace savdix {

void retranslateTree(QWidget* root) {
    if (!root) {
        return;
    }
    // findChildren lists parents before their children. Guarded pointers, because a widget may
    // rebuild (and delete) its own children while it retranslates.
    QList<QPointer<QWidget>> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>()) {
        widgets.append(child);
    }
    for (const QPointer<QWidget>& widget : widgets) {
        if (auto* target = dynamic_cast<Retranslatable*>(widget.data())) {
            target->retranslate();
        }
    }
}

}  // namespace savdix
