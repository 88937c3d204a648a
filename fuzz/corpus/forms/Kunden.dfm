object frmKunden: TfrmKunden
  Left = 0
  Top = 0
  Caption = 'Kunden'
  ClientHeight = 281
  ClientWidth = 418
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lblName: TLabel
    Left = 16
    Top = 19
    Width = 31
    Height = 13
    Caption = 'Name:'
  end
  object edName: TEdit
    Left = 64
    Top = 16
    Width = 185
    Height = 21
    TabOrder = 0
    TextHint = 'Nachname'
  end
  object btnSuchen: TButton
    Left = 264
    Top = 14
    Width = 75
    Height = 25
    Caption = '&Suchen'
    Default = True
    TabOrder = 1
    OnClick = btnSuchenClick
  end
  object tvKunden: TTreeView
    Left = 16
    Top = 48
    Width = 233
    Height = 217
    Images = ilKunden
    Indent = 19
    TabOrder = 2
    OnChange = tvKundenChange
    Items.NodeData = {
      0301000000260000000000000000000000FFFFFFFFFFFFFFFF00000000000000
      00000000000104410062006300}
  end
  object ilKunden: TImageList
    Left = 352
    Top = 64
  end
end
