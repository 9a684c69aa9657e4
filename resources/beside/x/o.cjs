/* The skin of the main window: a Qt style sheet. Calm teal buttons with rounded corners,
   a light frame around the list and the progress bar. Fonts stay as the window sets them. */

QPushButton {
    color: #ffffff;
    background-color: #2f808c;
    border: 1px solid #28717c;
    border-radius: 5px;
    padding: 2px 10px;
    min-height: 20px;
}
QPushButton:hover {
    background-color: #3a929e;
}
QPushButton:pressed {
    background-color: #1d4e63;
}
QPushButton:focus {
    border: 1px solid #16394a;
}
QPushButton:disabled {
    color: #eef3f4;
    background-color: #a9c3c8;
    border-color: #a9c3c8;
}

/* The main command stands out a little. */
QPushButton#PushButton2 {
    background-color: #1d4e63;
    border-color: #16394a;
}
QPushButton#PushButton2:hover {
    background-color: #2a6580;
}
QPushButton#PushButton2:disabled {
    background-color: #a9bcc5;
    border-color: #a9bcc5;
}

QTreeView {
    background-color: #ffffff;
    border: 1px solid #b8c7cd;
    border-radius: 4px;
    selection-background-color: #2f808c;
    selection-color: #ffffff;
}
QHeaderView::section {
    color: #1d4e63;
    background-color: #e8f0f2;
    border: none;
    border-right: 1px solid #c9d6db;
    border-bottom: 1px solid #b8c7cd;
    padding: 2px 6px;
}

QProgressBar {
    background-color: #ffffff;
    border: 1px solid #b8c7cd;
    border-radius: 4px;
}
QProgressBar::chunk {
    background-color: #2f808c;
    border-radius: 3px;
}

QToolTip {
    color: #1d2b30;
    background-color: #f6fafb;
    border: 1px solid #b8c7cd;
    padding: 3px;
}
