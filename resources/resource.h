// Resource and control identifiers of the program, all in one header.
#pragma once

#ifndef IDC_STATIC
// -1 is the shared ID of controls that are never looked up; the guard keeps a definition that the
// Windows resource headers made earlier.
#define IDC_STATIC                      (-1)
#endif

// Dialog templates
#define IDD_MAIN                        129
// IDs need only be unique within one dialog, so several values repeat across the templates below
// (1049 is both IDC_DISPLAY_SPINE and IDC_ADV_WHITE_COLD_PIXEL); GetDlgItem must be given the
// dialog that owns the control.
#define IDD_ADVANCED_SETTINGS           135
#define IDD_TEMPERATURE_TARGET          136
#define IDD_ABOUT                       137
#define IDD_SEND_EMAIL                  146

// Bitmaps
#define IDB_ABOUT_LOGO                  138
#define IDB_ABOUT_TITLE                 139

// Sounds (WAVE resources)
#define IDR_WAVE_SAVED                  111
// Played by finishCapture in redraw.cpp on the first redraw of a captured still.
#define IDR_WAVE_CAPTURED               130
#define IDR_WAVE_COUNTDOWN              131

// Main window (dialog 129)
#define IDC_EXIT                        1
// Value 1 is also IDOK, so a WM_COMMAND carrying IDOK arrives as this ID.
#define IDC_PALETTE_GRAYSCALE           1006
#define IDC_PALETTE_FUSION              1007
#define IDC_PALETTE_GLOBOW              1008
#define IDC_PALETTE_RAINBOW             1009
#define IDC_PALETTE_IRON_BLACK          1010
// finishCapture sets its text to "Start New Exam" once a captured still is shown; 1011 also splits
// the palette IDs, which therefore do not form one run from 1006.
#define IDC_CAPTURE                     1011
#define IDC_PALETTE_VELMORA             1012
#define IDC_SAVE_TO_FILE                1017
#define IDC_MOUSE_POSITION              1019
#define IDC_LOAD_DEFAULTS               1020
#define IDC_CAPTURE_DELAY               1026
#define IDC_IMPORT_FROM_FILE            1027
// A static control: paletteLegend.cpp hands it legendDib's bitmap with STM_SETIMAGE.
#define IDC_PALETTE_LEGEND              1046
#define IDC_DISPLAY_SPINE               1049
#define IDC_DISPLAY_DIFFERENCE_PERCENTAGE 1051
#define IDC_DISPLAY_HOT_ZONE_REGIONS    1080
// A progress bar that the redraw sets to captureDelay minus the countdown while a capture request
// stands in preview.
#define IDC_PROGRESS                    1084
#define IDC_DISPLAY_DIFFERENCE_ARROWS   1085
#define IDC_DISPLAY_TARGET_AVG          1087
#define IDC_DISPLAY_TARGET_HIGH         1088
#define IDC_DISPLAY_TARGET_LOW          1089
// Celsius and Fahrenheit take the consecutive IDs 1091 and 1092.
#define IDC_CELSIUS                     1091
#define IDC_FAHRENHEIT                  1092
#define IDC_SAVE_TO_FILE_REMINDER       1109
#define IDC_EXAM_FULL_SPINE             1110
#define IDC_EXAM_CERVICAL_SPINE         1111
#define IDC_EXAM_RAW                    1112
#define IDC_ADVANCED_SETTINGS           1113
#define IDC_SIZE_AND_POSITION           1115
#define IDC_PATIENT_LAST_NAME           1116
#define IDC_PATIENT_FIRST_NAME          1117
#define IDC_PATIENT_ID                  1118
#define IDC_PATIENT_REGION              1119
#define IDC_ABOUT                       1123
#define IDC_STATUS                      1132
#define IDC_HIDE_PATIENT_INFO           1133
#define IDC_DISPLAY_COMPARISON_TARGET   1134
#define IDC_DISPLAY_DELTA_VALUES        1136
#define IDC_SAVE_FOLDER                 1137
#define IDC_REMOTE_HINT                 1138
#define IDC_POINTER_FOCUS               1139
// Disabled together with IDC_COPY_TO_CLIPBOARD by finishCapture, while saving and the capture
// delay are enabled.
#define IDC_SEND                        1141
#define IDC_COPY_TO_CLIPBOARD           1142

// Posted by the capture thread after an automatic range computation.
#define WM_TEMPRANGE_CHANGED            (WM_USER + 101)

// Advanced Settings (dialog 135)
#define IDC_ADV_PALETTE_BASE            1013
#define IDC_ADV_PALETTE_STEP            1014
#define IDC_ADV_PALETTE_MAX             1015
#define IDC_ADV_AUTO_RANGE              1047
#define IDC_ADV_WHITE_COLD_PIXEL        1049
#define IDC_ADV_HOT_ZONE_OFFSET         1052
#define IDC_ADV_HOT_ZONE_WIDTH          1053
#define IDC_ADV_ARROW_PALETTE_BASE      1066
#define IDC_ADV_ARROW_PALETTE_MULTIPLIER 1067
#define IDC_ADV_APPLY                   1068
#define IDC_ADV_BODY_MINIMUM            1076
#define IDC_ADV_BODY_MINIMUM_VALUE      1077
#define IDC_ADV_TEST_BACKGROUND         1079
#define IDC_ADV_ARROW_COLOR             1082
#define IDC_ADV_BODY_MINIMUM_LOW        1120
#define IDC_ADV_BODY_MINIMUM_HIGH       1121
#define IDC_ADV_HOT_ZONE_MULTIPLIER     1126
#define IDC_ADV_AVERAGE_ALL             1127
#define IDC_ADV_AVERAGE_WARMEST_10      1128
#define IDC_ADV_WARMEST_PIXEL           1129
// 1136 is also IDC_DISPLAY_DELTA_VALUES in the main window; only the dialog handle tells the two
// apart.
#define IDC_ADV_TIMESTAMP               1136

// Temperature Target (dialog 136)
#define IDC_TT_TARGET_X_VALUE           1093
// Each target setting has four controls spaced by 4: for X the value is 1093, the control 1097,
// the minimum 1101 and the maximum 1105.
#define IDC_TT_TARGET_Y_VALUE           1094
#define IDC_TT_TARGET_WIDTH_VALUE       1095
#define IDC_TT_TARGET_HEIGHT_VALUE      1096
#define IDC_TT_TARGET_X                 1097
#define IDC_TT_TARGET_Y                 1098
#define IDC_TT_TARGET_WIDTH             1099
#define IDC_TT_TARGET_HEIGHT            1100
#define IDC_TT_TARGET_X_MIN             1101
#define IDC_TT_TARGET_Y_MIN             1102
#define IDC_TT_TARGET_WIDTH_MIN         1103
#define IDC_TT_TARGET_HEIGHT_MIN        1104
#define IDC_TT_TARGET_X_MAX             1105
#define IDC_TT_TARGET_Y_MAX             1106
#define IDC_TT_TARGET_WIDTH_MAX         1107
#define IDC_TT_TARGET_HEIGHT_MAX        1108
// The comparison point uses another order: values 1109-1110, minimums 1111-1112, maximums
// 1113-1114, then the controls 1115-1116.
#define IDC_TT_COMPARISON_X_VALUE       1109
#define IDC_TT_COMPARISON_Y_VALUE       1110
#define IDC_TT_COMPARISON_X_MIN         1111
#define IDC_TT_COMPARISON_Y_MIN         1112
#define IDC_TT_COMPARISON_X_MAX         1113
#define IDC_TT_COMPARISON_Y_MAX         1114
#define IDC_TT_COMPARISON_X             1115
#define IDC_TT_COMPARISON_Y             1116

// About (dialog 137)
#define IDC_ABOUT_PART_NUMBER           1021
#define IDC_ABOUT_SERIAL_NUMBER         1022
#define IDC_ABOUT_VERSION               1023
#define IDC_ABOUT_LOGO                  1124
#define IDC_ABOUT_TITLE                 1125

// E-mail dialog (146)
#define IDC_SEND_EMAIL_CONTINUE         1143
#define IDC_SEND_EMAIL_NAME             1144
#define IDC_SEND_EMAIL_ADDRESS          1145
#define IDC_SEND_EMAIL_PHONE            1146
#define IDC_SEND_EMAIL_NOTE             1147
#define IDC_SEND_EMAIL_NOTE_LABEL       1148
