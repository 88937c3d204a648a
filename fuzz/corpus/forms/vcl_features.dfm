inherited frmMain: TfrmMain
  Left = -8
  Top = 120
  Caption = 'Haupt'#13#10'fenster '#228'nderung'
  Font.Style = [fsBold, fsItalic]
  Scaled = 1.25E+002
  object Panel1: TPanel [0]
    Align = alTop
    Hint = 'eine sehr lange Zeile, ' +
      'fortgesetzt'
    object SpeedButton1: TSpeedButton
      Glyph.Data = {
        36010000424D3601000000000000760000002800000010000000100000000100
        0400000000000001000000000000000000000000000000000000000000000000
        FF00}
      OnClick = SpeedButton1Click
    end
  end
  inline Frame1: TFrame1 [1]
    Left = 4
    inherited Label1: TLabel
      Caption = 'x'
    end
  end
  object Memo1: TMemo
    Lines.Strings = (
      'eins'
      'zwei'
      '')
    ScrollBars = ssBoth
  end
  object Grid: TStringGrid
    ColWidths = (
      64
      -1)
    Columns = <
      item
        Title.Caption = 'A'
        Width = 40
      end
      item
      end>
  end
end
